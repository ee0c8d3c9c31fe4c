#include "ui/tree/newnodedialog.h"

#include "core/nodes/treeeditor.h"
#include "ui/shell/dialogbuttons.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

NewNodeDialog::NewNodeDialog(const QString &proposedName, const QColor &oldColor, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_name(new QLineEdit(this)), m_changeColor(new QCheckBox(u"&Change color "_s, this)),
      m_panel(new QFrame(this)), m_ok(new QPushButton(u"OK"_s, this)),
      m_cancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"NewNodeDialog"_s);
    setWindowTitle(u"Specify new node"_s);

    auto *label = new QLabel(u"Type name "_s, this);
    label->setBuddy(m_name);
    m_name->setObjectName(u"NameEdit"_s);
    m_name->setMaxLength(TreeEditor::maxNameLength);
    m_name->setToolTip(u"This will be the name of the new node"_s);
    m_name->setText(proposedName);
    m_name->setMinimumWidth(220);

    m_changeColor->setObjectName(u"ChangeColor"_s);
    m_changeColor->setToolTip(u"Set check mark to change color"_s);
    m_changeColor->setChecked(false);

    m_panel->setObjectName(u"ColorPanel"_s);
    m_panel->setToolTip(u"The old color"_s);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Sunken);
    m_panel->setFixedSize(40, 22);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, oldColor);
    m_panel->setPalette(pal);

    m_ok->setObjectName(u"OK"_s);
    m_ok->setDefault(true);
    m_cancel->setObjectName(u"Cancel"_s);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(m_changeColor, 1, 0, 1, 2);
    grid->addWidget(m_panel, 1, 2, Qt::AlignRight);
    grid->addLayout(closingButtonRow(m_ok, m_cancel), 2, 0, 1, 3);
    setFixedSize(sizeHint());
}

NewNodeDialog::~NewNodeDialog() = default;

QString NewNodeDialog::name() const
{
    return m_name->text();
}

bool NewNodeDialog::changeColor() const
{
    return m_changeColor->isChecked();
}

void NewNodeDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The whole proposed name is selected, so typing replaces it.
    m_name->selectAll();
    m_name->setFocus();
}

void NewNodeDialog::placeBelowMenu(QDialog &dialog, const QWidget &mainWindow)
{
    // Below the main window's frame and menu (its whole height less the client area under the
    // menu), right edges together. The dialog's own frame is not known before it is shown, so
    // it is taken to be as wide as the main window's.
    int menuHeight = 0;
    if (const auto *mw = qobject_cast<const QMainWindow *>(&mainWindow);
        mw && mw->menuBar() && mw->menuBar()->isVisible())
        menuHeight = mw->menuBar()->height();
    const QRect frame = mainWindow.frameGeometry();
    const QRect client = mainWindow.geometry();
    const int topMargin = client.top() - frame.top();
    dialog.adjustSize();
    QRect g(QPoint(0, 0), dialog.size());
    g.moveTopRight(QPoint(client.right(), client.top() + menuHeight + topMargin));
    dialog.setGeometry(g);
}
