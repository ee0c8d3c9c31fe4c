#include "ui/variables/variablewindow.h"

#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"
#include "core/variables/variabletablemodel.h"
#include "ui/shell/interaction.h"
#include "ui/tree/newnodedialog.h"
#include "ui/variables/addvariablesdialog.h"
#include "ui/variables/removevariablesdialog.h"
#include "ui/variables/varcelldelegate.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int firstColumnWidth = 200;

} // namespace

VariableWindow::VariableWindow(Interaction &ui, QWidget &mainWindow, VariableTable &table,
                               const QString &projectFolder, const QFont &textFont, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_ui(ui), m_mainWindow(mainWindow), m_table(table),
      m_projectFolder(projectFolder), m_textFont(textFont), m_grid(new QTableView(this)),
      m_model(new VariableTableModel(table, this)), m_delegate(new VarCellDelegate(*m_model, this)),
      m_status(new QLabel(this))
{
    setObjectName(u"VariableWindow"_s);
    setWindowTitle(u"DataBase"_s);

    m_grid->setObjectName(u"Grid"_s);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A text's path too long for its column keeps its file name in sight.
    m_grid->setTextElideMode(Qt::ElideMiddle);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    setCentralWidget(m_grid);

    m_status->setObjectName(u"StatusText"_s);
    m_status->setContentsMargins(4, 1, 4, 1);
    statusBar()->setObjectName(u"StatusBar"_s);
    statusBar()->addWidget(m_status, 1);

    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MenuBar"_s);
    auto *variables = new QMenu(u"&Variables"_s, this);
    variables->setObjectName(u"VarVariables"_s);
    variables->menuAction()->setObjectName(u"VarVariables"_s);
    QAction *add = variables->addAction(u"Add"_s);
    add->setObjectName(u"VarAdd"_s);
    QAction *remove = variables->addAction(u"Remove"_s);
    remove->setObjectName(u"VarRemove"_s);
    bar->addMenu(variables);
    QAction *ret = bar->addAction(u"&Return"_s);
    ret->setObjectName(u"VarReturn"_s);
    // Names the menu bar; it has no command.
    QAction *label = bar->addAction(u"       <--- Database menu"_s);
    label->setObjectName(u"DatabaseMenuLabel"_s);

    connect(add, &QAction::triggered, this, &VariableWindow::addVariables);
    connect(remove, &QAction::triggered, this, &VariableWindow::removeVariables);
    connect(ret, &QAction::triggered, this, &QWidget::close);
    connect(m_delegate, &VarCellDelegate::inputRefused, m_status, &QLabel::setText);
    connect(m_model, &VariableTableModel::valueRefused, this, &VariableWindow::showRefusal);
    connect(m_model, &QAbstractItemModel::dataChanged, m_status, &QLabel::clear);
    setFirstColumnWidth();
}

VariableWindow::~VariableWindow() = default;

QString VariableWindow::statusText() const
{
    return m_status->text();
}

void VariableWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_placed) {
        placeFirstTime();
        m_placed = true;
    }
    setFirstColumnWidth();
    if (m_mode != ShowTable) {
        // The dialog opens once the window is up, over it.
        QTimer::singleShot(0, this, &VariableWindow::runMode);
    }
}

void VariableWindow::runMode()
{
    const Mode mode = std::exchange(m_mode, ShowTable);
    if (!isVisible())
        return;
    if (mode == AddOnShow)
        addVariables();
    else if (mode == RemoveOnShow)
        removeVariables();
}

void VariableWindow::placeFirstTime()
{
    // Just inside the main window: 5 pixels in from its left, 25 down from its top, 10 narrower
    // and 40 lower than its outer size.
    const QRect frame = m_mainWindow.frameGeometry();
    const QSize decoration = frame.size() - m_mainWindow.geometry().size();
    move(frame.left() + 5, frame.top() + 25);
    resize(std::max(200, frame.width() - 10 - decoration.width()),
           std::max(120, frame.height() - 40 - decoration.height()));
}

void VariableWindow::setFirstColumnWidth()
{
    if (m_model->columnCount() > 0)
        m_grid->setColumnWidth(0, firstColumnWidth);
}

void VariableWindow::closeEvent(QCloseEvent *e)
{
    commitEdit();
    QMainWindow::closeEvent(e);
}

void VariableWindow::commitEdit()
{
    m_delegate->commitOpenEditor();
}

void VariableWindow::showRefusal(const QString &why)
{
    m_status->setText(why);
    if (!m_delegate->openEditor()) {
        // The editor is gone (committed by the window): nothing can commit again.
        m_ui.inform(why, u"Error"_s, this);
        return;
    }
    // Refused while the grid commits its editor: shown once the grid is done, since a message
    // box now would take the focus from the editor and make it commit again.
    QTimer::singleShot(0, this, [this, why] { m_ui.inform(why, u"Error"_s, this); });
}

void VariableWindow::addVariables()
{
    commitEdit();
    QStringList fields;
    for (const DbfField &f : m_table.dbf().fields())
        fields.append(f.name);
    AddVariablesDialog dialog(m_ui, fields, m_textFont, this);
    NewNodeDialog::placeBelowMenu(dialog, m_mainWindow);
    if (m_ui.exec(dialog) == QDialog::Accepted && !dialog.names().isEmpty()) {
        QString error;
        const bool ok =
            ::addVariables(m_table, dialog.names(), dialog.sizeTexts(), m_projectFolder, &error);
        afterRebuild(ok, error);
    }
    setFirstColumnWidth();
}

void VariableWindow::removeVariables()
{
    commitEdit();
    RemoveVariablesDialog dialog(userVariableNames(m_table.dbf()), m_textFont, this);
    NewNodeDialog::placeBelowMenu(dialog, m_mainWindow);
    if (m_ui.exec(dialog) == QDialog::Accepted && !dialog.toRemove().isEmpty()) {
        QString error;
        const bool ok = ::removeVariables(m_table, dialog.toRemove(), m_projectFolder, &error);
        afterRebuild(ok, error);
    }
    setFirstColumnWidth();
}

void VariableWindow::afterRebuild(bool ok, const QString &error)
{
    m_model->reload();
    setFirstColumnWidth();
    if (!ok)
        m_ui.inform(error, u"Error"_s, this);
}
