/*
 * Builds the main window and drives its two states. At first only the top bar with Login and the
 * journal line show, and the body is hidden. An accepted login hides the top bar, shows the body
 * with its two work buttons, and stores the login's glEuPL in dmWMS before the document list can
 * be opened. The journal line is read from the ScanQueue's news on every show and on the queue's
 * idle and linkChanged signals, but only while the window is visible. Closing this window quits
 * the whole application.
 */
#include "shell/u_mMenuWmsKT.h"

#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "locations/u_mLocatiiMagArt.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Look.h"
#include "platform/ui/ModalShow.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TmMenuWmsKT::TmMenuWmsKT(const ErrorHandler& errors, const QString& makerAddress, const TdmCon& dmCon, TdmWMS& dmWMS,
                         ScanQueue& scans, TmDocActiveWMS& mDocActiveWMS, TmLocatiiMagArt& mLocatiiMagArt,
                         TmLogin& mLogin)
    : errors_(errors), dmCon_(dmCon), dmWMS_(dmWMS), scans_(scans), mDocActiveWMS_(mDocActiveWMS),
      mLocatiiMagArt_(mLocatiiMagArt), mLogin_(mLogin)
{
    setObjectName(QStringLiteral("mMenuWmsKT"));
    setWindowTitle(QStringLiteral("mMenuWmsKT"));
    resize(415, 615);

    // Zero margins and spacing let the top bar, body and journal line sit flush against each other
    // and the window edges.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Layout1 = new QWidget(this);
    // The bar has a fixed height of 50, and the Login button's Expanding vertical policy stretches
    // it to fill that height.
    Layout1->setFixedHeight(50);
    auto* top = new QHBoxLayout(Layout1);
    top->setContentsMargins(0, 0, 0, 0);
    ButtonLogin = new QPushButton(QStringLiteral("Login"), Layout1);
    ButtonLogin->setFixedWidth(81);
    ButtonLogin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    look::tomatoWhilePressed(*ButtonLogin);
    Label1 = new QLabel(QStringLiteral("nuv wms v.2023-04-07"), Layout1);
    Label1->setFixedWidth(250);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label1->setToolTip(makerAddress);
    look::colourText(*Label1, look::kChocolate);
    top->addWidget(ButtonLogin);
    top->addStretch();
    top->addWidget(Label1, 0, Qt::AlignTop);
    column->addWidget(Layout1);

    Layout2 = new QWidget(this);
    auto* body = new QGridLayout(Layout2);
    body->setContentsMargins(8, 8, 8, 8);
    body->setVerticalSpacing(4);
    ButtonDocDeScanat = new QPushButton(QStringLiteral("Documente de scanat"), Layout2);
    ButtonDocDeScanat->setFixedSize(273, 44);
    look::tomatoWhilePressed(*ButtonDocDeScanat);
    ButtonLocatiiArticole = new QPushButton(QStringLiteral("Locatii Articole in Magazii"), Layout2);
    ButtonLocatiiArticole->setFixedSize(273, 44);
    Label2 = new QLabel(QStringLiteral("nuv wms"), Layout2);
    Label2->setToolTip(makerAddress);
    look::colourText(*Label2, look::kChocolate);
    body->addWidget(ButtonDocDeScanat, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    body->addWidget(ButtonLocatiiArticole, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    body->addWidget(Label2, 0, 1, Qt::AlignRight | Qt::AlignTop);
    body->setRowStretch(2, 1);
    body->setColumnStretch(1, 1);
    column->addWidget(Layout2, 1);
    column->addStretch(); // keeps the top bar at the top while the body is hidden
    lblJurnal = new QLabel(this);
    lblJurnal->setWordWrap(true);
    lblJurnal->setContentsMargins(8, 4, 8, 8);
    look::colourText(*lblJurnal, look::kChocolate);
    column->addWidget(lblJurnal);
    // What an earlier run left is sent at start-up; the menu says how it goes.
    // Read again when something changed, and only while it can be seen.
    connect(&scans_, &ScanQueue::idle, this, [this] {
        if (isVisible())
            showJournal();
    });
    connect(&scans_, &ScanQueue::linkChanged, this, [this] {
        if (isVisible())
            showJournal();
    });

    // Each click goes through errors_.wrap, the same handler that the constructor uses to run
    // FormCreate, rather than calling the member directly.
    connect(ButtonLogin, &QPushButton::clicked, this, errors_.wrap([this] { ButtonLoginClick(); }));
    connect(ButtonDocDeScanat, &QPushButton::clicked, this, errors_.wrap([this] { ButtonDocDeScanatClick(); }));
    connect(ButtonLocatiiArticole, &QPushButton::clicked, this, errors_.wrap([this] { ButtonLocatiiArticoleClick(); }));

    // The tab order follows the visual order: Login, then the documents button, then the locations
    // button.
    setTabOrder(ButtonLogin, ButtonDocDeScanat);
    setTabOrder(ButtonDocDeScanat, ButtonLocatiiArticole);
    ButtonLogin->setFocus();
    // FormCreate runs last because it hides Layout2 and fills lblJurnal, so every widget must
    // already exist.
    errors_.run([this] { FormCreate(); });
}

void TmMenuWmsKT::FormCreate()
{
    // The body stays hidden until loginClosed shows it, which is why nothing but Login can be
    // reached before a login.
    Layout2->hide();
    showJournal();
}

void TmMenuWmsKT::showJournal()
{
    // Each summary entry becomes one label line. An empty summary hides the label, so it leaves no
    // blank gap under the body.
    const QStringList lines = scans_.news().summary();
    lblJurnal->setText(lines.join(QLatin1Char('\n')));
    lblJurnal->setVisible(!lines.isEmpty());
}

void TmMenuWmsKT::ButtonLoginClick()
{
    // The login screen opens through showModal with a callback, so its result reaches loginClosed
    // later instead of being returned here.
    showModal(mLogin_, errors_.wrap([this](int result) { loginClosed(result); }));
}

void TmMenuWmsKT::loginClosed(int result)
{
    // After a rejected or cancelled login the menu is left as it was: Login still shows and the
    // body stays hidden.
    if (result != QDialog::Accepted)
        return;
    Layout1->hide();
    Layout2->show();
    // This is set while the body is still out of reach, so the document screen, which shares
    // dmWMS, finds this login's glEuPL in the pEuPL parameter.
    dmWMS_.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(dmCon_.glEuPL);
    ButtonDocDeScanat->setFocus();
}

void TmMenuWmsKT::ButtonDocDeScanatClick()
{
    // showWindow is used rather than showModal, so the menu and the opened screen can be used
    // together.
    showWindow(mDocActiveWMS_);
}

void TmMenuWmsKT::ButtonLocatiiArticoleClick()
{
    showWindow(mLocatiiMagArt_);
}

void TmMenuWmsKT::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The journal is read again on each show because the queue's signals are ignored while the
    // window is hidden.
    showJournal();
}

void TmMenuWmsKT::closeEvent(QCloseEvent* event)
{
    // An explicit quit is needed because main turns off quitting on the last window closed;
    // without it the program would keep running while other screens are open.
    event->accept();
    QCoreApplication::quit();
}
