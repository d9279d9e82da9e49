#pragma once

#include <QWidget>

class DataGrid;
class ErrorHandler;
class QLabel;
class QPushButton;
class TdmWMS;
class TmScaneazaWMS;

// The documents of the operator's work point that wait to be scanned; one
// of them is opened on the scanning screen.
class TmDocActiveWMS : public QWidget {
    Q_OBJECT
public:
    // The scanning screen is created after it and used no earlier than a click.
    TmDocActiveWMS(const ErrorHandler& errors, TdmWMS& dmWMS, TmScaneazaWMS& mScaneazaWMS);

    QLabel* Label1;
    QPushButton* ButtonCauta;
    QPushButton* ButtonScaneaza;
    DataGrid* StringGrid1;

    void ButtonCautaClick();
    void ButtonScaneazaClick();

private:
    void scanningClosed();

    const ErrorHandler& errors_;
    TdmWMS& dmWMS_;
    TmScaneazaWMS& mScaneazaWMS_;
};
