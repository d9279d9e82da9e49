#!/usr/bin/env python3
"""The texts of the code that a person may read but that no catalogue can
translate: string literals that are not inside tr(), translate() or
QT_TRANSLATE_NOOP() and that

  - reach a label, a button, a box, an error, a log line or a message the
    screen says (the argument of setText, QLabel, Error, fail, say, qWarning()
    << and the like), or are assigned to a message (fault = "…"), or
  - read as a sentence wherever they are (three words or more).

Texts kept as they are in every language (the system's own words, texts
nobody reads) are listed, one a line, in the file given as the first
argument. Prints each text found, with its file and line; exits with 1 when
there is one.

    untranslated_texts.py KEPT_LIST SOURCE...
"""
import re
import sys

# Calls whose arguments a person reads.
SINKS = {
    'setText', 'setPlainText', 'setPlaceholderText', 'setWindowTitle', 'setToolTip', 'setStatusTip',
    'setWhatsThis', 'addTab', 'insertTab', 'setTabText', 'setHorizontalHeaderLabels', 'setHeaderData',
    'addItem', 'addItems', 'setItemText', 'setLabelText', 'setPrefix', 'setSuffix', 'setSpecialValueText',
    'QLabel', 'QPushButton', 'QCheckBox', 'QRadioButton', 'QGroupBox', 'QAction', 'QTableWidgetItem',
    'QMessageBox', 'information', 'warning', 'critical', 'question', 'about', 'showError',
    'Error', 'DbError', 'JournalError', 'fail', 'say', 'sayBelow', 'notTaken', 'refuse',
    'setApplicationDescription', 'QCommandLineOption',
}
# Calls whose string arguments are translated (or are a translation's context).
TRANSLATING = {'tr', 'translate', 'QT_TR_NOOP', 'QT_TRANSLATE_NOOP', 'QT_TRANSLATE_NOOP3', 'QT_TR_N_NOOP',
               'QT_TRANSLATE_N_NOOP'}
# Calls that only carry a text on, into whatever holds them.
CARRYING = {'QStringLiteral', 'QLatin1String', 'QLatin1StringView', 'QString', 'fromUtf8', 'fromLatin1',
            'fromLocal8Bit', 'arg', 'u8'}
# Variables and members that hold a message for the operator.
MESSAGE_NAMES = re.compile(r'(fault|why|words|message|failure|error|refusal|objection|reason|text)_?$')
LOGGING = re.compile(r'\bq(Warning|Critical|Info|Debug|Fatal)\s*\(\s*\)')
# A literal that is code, not words: SQL, a style sheet, a format.
CODE_LIKE = re.compile(r'^\s*(select|insert|update|delete|with|set|where|from|pragma|create|alter|begin|commit|'
                       r'rollback)\b|::|\$\d|[{};=]|yyyy|HH:mm', re.I)


def tokenize(source):
    """The source with comments blanked and every literal's contents replaced
    by 'x', so that code can be searched; and the string literals, as
    (start, end, text as written)."""
    code = list(source)
    literals = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith('//', i):
            end = source.find('\n', i)
            end = n if end < 0 else end
            code[i:end] = ' ' * (end - i)
            i = end
        elif source.startswith('/*', i):
            end = source.find('*/', i + 2)
            end = n if end < 0 else end + 2
            code[i:end] = [ch if ch == '\n' else ' ' for ch in source[i:end]]
            i = end
        elif c == 'R' and source.startswith('R"', i) and not (i > 0 and (source[i - 1].isalnum() or source[i - 1] == '_')):
            delimiter = source[i + 2:source.find('(', i)]
            close = ')' + delimiter + '"'
            end = source.find(close, i) + len(close)
            literals.append((i, end, source[source.find('(', i) + 1:end - len(close)]))
            code[i + 1:end] = ['x'] * (end - i - 1)
            i = end
        elif c == '"':
            j = i + 1
            while j < n and source[j] != '"':
                j += 2 if source[j] == '\\' else 1
            literals.append((i, j + 1, source[i + 1:j]))
            code[i + 1:j] = ['x'] * (j - i - 1)
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == '\\' else 1
            code[i + 1:j] = ['x'] * (j - i - 1)
            i = j + 1
        else:
            i += 1
    return ''.join(code), literals


def enclosing_calls(code, position):
    """The calls whose parentheses hold position, innermost first, up to the
    start of its statement: each the function's name, or for an object made
    on the spot (QMessageBox box(…)) its class's."""
    names, depth, i = [], 0, position - 1
    while i >= 0:
        c = code[i]
        if c == ')':
            depth += 1
        elif c == '(':
            if depth == 0:
                m = re.search(r'(?:([A-Za-z_]\w*)\s+)?([A-Za-z_]\w*)\s*(<[^<>()]*>)?\s*$', code[:i])
                declared = m and m.group(1) and m.group(1) not in ('return', 'throw', 'new', 'else', 'case')
                names.append((m.group(1) if declared else m.group(2)) if m else '')
            else:
                depth -= 1
        elif c in ';{}' and depth == 0:
            break
        i -= 1
    return names


def statement_before(code, position):
    start = max(code.rfind(';', 0, position), code.rfind('{', 0, position), code.rfind('}', 0, position))
    return code[start + 1:position]


def texts(path, kept):
    source = open(path, encoding='utf-8').read()
    code, literals = tokenize(source)
    # Literals written one after the other are one text.
    groups = []
    for literal in literals:
        if groups and not code[groups[-1][-1][1]:literal[0]].strip():
            groups[-1].append(literal)
        else:
            groups.append([literal])
    for group in groups:
        start = group[0][0]
        text = ''.join(literal[2] for literal in group)
        if not re.search(r'[A-Za-z]{2}', text) or text.strip() in kept:
            continue
        if code[:start].rstrip().endswith('#include'):
            continue
        calls = enclosing_calls(code, start)
        if any(name in TRANSLATING for name in calls):
            continue
        # The first call that does more than carry the text on decides.
        taker = next((name for name in calls if name not in CARRYING), None)
        statement = statement_before(code, start)
        assigned = re.findall(r'([A-Za-z_]\w*)\s*\+?=(?!=)', statement)
        reaches = (taker in SINKS or
                   (taker is None and (LOGGING.search(statement) is not None or
                                       (assigned and MESSAGE_NAMES.search(assigned[-1]) is not None))))
        words = [word for word in text.split() if re.search(r'[A-Za-z]', word)]
        sentence = len(words) >= 3 and not CODE_LIKE.search(text)
        if reaches or sentence:
            yield source.count('\n', 0, start) + 1, text


def main():
    with open(sys.argv[1], encoding='utf-8') as listed:
        kept = {line.rstrip('\n').strip() for line in listed if line.strip() and not line.startswith('#')}
    found = 0
    for path in sys.argv[2:]:
        for line, text in texts(path, kept):
            print('  %s:%d: "%s"' % (path, line, text))
            found += 1
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
