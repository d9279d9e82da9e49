#pragma once

#include <QLineEdit>

#include <functional>

class ErrorHandler;

// A line edit whose text is confirmed by Enter or by the focus leaving it,
// and only when it changed since it was last confirmed. It keeps the group
// separator (0x1D) a barcode scanner types. The handler runs
// through the error guard; when it fails, the text stays unconfirmed, so the
// next Enter tries again.
class ConfirmEdit : public QLineEdit {
    Q_OBJECT
public:
    ConfirmEdit(const ErrorHandler& errors, QWidget* parent);

    void setOnConfirm(std::function<void(const QString& text)> handler) { onConfirm_ = std::move(handler); }
    // Empties the box; an emptied box counts as confirmed.
    void clearConfirmed();
    // Called by a handler that turned the text down without raising: the
    // next Enter confirms the same text again.
    void keepUnconfirmed() { rejected_ = true; }
    // A key (a Qt::Key, F8 say) that a scanner presses for the group
    // separator: it types the separator. 0: none.
    void setSeparatorKey(int key) { separatorKey_ = key; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void confirm();

    const ErrorHandler& errors_;
    std::function<void(const QString&)> onConfirm_;
    bool changed_ = false;
    bool confirming_ = false;
    bool rejected_ = false;
    int separatorKey_ = 0;
};
