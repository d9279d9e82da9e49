/*
 * Keeps a label showing one column of a query's current row, written as shownText writes it. It is
 * updated whenever the current row or the rows change.
 */
#include "platform/ui/FieldLabel.h"

#include "platform/db/Query.h"
#include "platform/ui/ShownText.h"

#include <QLabel>

void bindLabel(QLabel& label, db::Query& query, const QString& column)
{
    // The column is looked up by name at each update, so binding before the query opens works; no
    // column or no current row shows empty text.
    const auto show = [&label, &query, column] {
        const int c = query.columnIndex(column);
        const int row = query.currentRow();
        label.setText(c < 0 || row < 0 ? QString() : shownText(query.value(row, c)));
    };
    // The label as context object drops both connections once the label is destroyed.
    QObject::connect(&query, &db::Query::currentRowChanged, &label, show);
    QObject::connect(&query, &db::Query::rowsChanged, &label, show);
}
