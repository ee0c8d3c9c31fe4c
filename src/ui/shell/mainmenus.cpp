#include "ui/shell/mainwindow.h"

#include "ui/shell/aboutdialog.h"
#include "ui/shell/helpwindow.h"
#include "ui/shell/interaction.h"
#include "ui/shell/messagewindow.h"
#include "ui/tree/nodetreemodel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

// The main window's three menu bars and the tree's popup menu: every item with its caption,
// access key, hint and help context, each an action named for its command.

QAction *MainWindow::makeAction(const QString &objectName, const QString &caption, int helpContext,
                                const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(objectName);
    if (helpContext)
        a->setProperty("helpContext", helpContext);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    m_actions.insert(objectName, a);
    return a;
}

QMenu *MainWindow::makeMenu(const QString &objectName, const QString &caption, int helpContext,
                            const QString &hint)
{
    auto *m = new QMenu(caption, this);
    m->setObjectName(u"menu"_s + objectName);
    QAction *a = m->menuAction();
    a->setObjectName(objectName);
    if (helpContext)
        a->setProperty("helpContext", helpContext);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    m_actions.insert(objectName, a);
    m->installEventFilter(this);
    connect(m, &QMenu::hovered, this, [this](QAction *h) { m_hoveredAction = h; });
    return m;
}

void MainWindow::buildMenus()
{
    auto item = [this](QMenu *menu, const QString &name, const QString &caption, int help = 0,
                       const QString &hint = QString()) {
        QAction *a = makeAction(name, caption, help, hint);
        menu->addAction(a);
        return a;
    };
    auto sub = [this](QMenu *menu, const QString &name, const QString &caption, int help = 0,
                      const QString &hint = QString()) {
        QMenu *m = makeMenu(name, caption, help, hint);
        menu->addMenu(m);
        return m;
    };
    auto connectTo = [this](const QString &name, auto slot) {
        connect(action(name), &QAction::triggered, this, slot);
    };
    auto later = [this](std::initializer_list<QLatin1StringView> names) {
        for (QLatin1StringView n : names)
            setCommand(n, [this] { notAvailable(); });
    };

    // Main menu bar.
    QMenu *project =
        makeMenu(ActionId::Project, u"&Project"_s, 1100, u"Begin or end using Morla"_s);
    item(project, ActionId::New, u"&New"_s, 1120, u"Define a new project"_s);
    item(project, ActionId::Open, u"&Open"_s, 1130, u"Open an existing project"_s);
    item(project, ActionId::Save, u"&Save"_s, 1145, u"Save everything"_s);
    item(project, ActionId::Close, u"&Close"_s, 1140, u"save and close project"_s);
    QMenu *cleanup = sub(project, ActionId::Cleanup, u"Clean-&up"_s);
    item(cleanup, ActionId::CleanupExcl, u"project excl. text files"_s, 1160);
    item(cleanup, ActionId::CleanupIncl, u"project incl. text files"_s, 1165);
    QMenu *exportMenu = sub(project, ActionId::Export, u"Ex&port"_s, 1170,
                            u"Write the project for other analysis programs"_s);
    item(exportMenu, ActionId::ExportQdpx, u"Exchange project (.qdpx)"_s, 1170);
    item(exportMenu, ActionId::ExportQdc, u"Codebook (.qdc)"_s, 1170);
    item(project, ActionId::Import, u"&Import"_s, 1175, u"Make a project from another program's"_s);
    item(project, ActionId::ImportQdc, u"Import codebook (.qdc)"_s, 1175);
    project->addSeparator();
    item(project, ActionId::LastProject, QString());
    QAction *sep = project->addSeparator();
    sep->setObjectName(ActionId::LastProjectSeparator);
    m_actions.insert(sep->objectName(), sep);
    item(project, ActionId::Exit, u"E&xit"_s, 1150, u"Good Bye"_s);

    QMenu *edit = makeMenu(ActionId::Edit, u"&Edit"_s, 1200);
    QMenu *file = sub(edit, ActionId::EditFile, u"File"_s, 1226);
    QMenu *names = sub(file, ActionId::FileNames, u"Names"_s, 1220);
    item(names, ActionId::NamesAdd, u"Add"_s, 1230);
    item(names, ActionId::NamesRemove, u"Remove"_s, 1233);
    QMenu *variables = sub(file, ActionId::FileVariables, u"Variables"_s, 1236);
    item(variables, ActionId::VariablesAdd, u"Add"_s, 1238);
    item(variables, ActionId::VariablesRemove, u"Remove"_s, 1250);
    item(file, ActionId::FileValues, u"Values"_s, 1260);
    item(file, ActionId::FixedLineLength, u"Fixed line length"_s, 1270)->setCheckable(true);
    item(edit, ActionId::Nodes, u"Nodes"_s, 1350);
    item(edit, ActionId::EditValues, u"Values"_s, 1260)->setVisible(false);
    item(edit, ActionId::EditText, u"Text"_s, 1900);

    QMenu *code = makeMenu(ActionId::Code, u"&Code"_s, 1400);
    item(code, ActionId::Unstructured, u"Unstructured"_s, 1410);
    item(code, ActionId::Prestructured, u"Prestructured"_s, 1420);

    QMenu *retrieve = makeMenu(ActionId::Retrieve, u"&Retrieve"_s, 1450);
    item(retrieve, ActionId::SetNodes, u"Set nodes"_s, 1452);
    QMenu *doRetrieve = sub(retrieve, ActionId::DoRetrieve, u"Do retrieve "_s, 1454);
    item(doRetrieve, ActionId::RetrieveSegments, u"Text segments"_s, 1456);
    item(doRetrieve, ActionId::RetrieveMemos, u"Segment memos"_s, 1457);
    item(doRetrieve, ActionId::RetrieveBoth, u"Text and memo"_s);

    QMenu *analyze = makeMenu(ActionId::Analyze, u"&Analyze"_s, 1460);
    item(analyze, ActionId::TableOutput, u"Table output"_s, 1462);
    item(analyze, ActionId::SpssOutput, u"SPSS syntax file output"_s, 1464);
    item(analyze, ActionId::SpssAccumulated, u"SPSS - files accumulated"_s, 1466);
    item(analyze, ActionId::StataOutput, u"STATA do file output"_s, 1467);

    QMenu *calculate = makeMenu(ActionId::Calculate, u"Calculate"_s);
    item(calculate, ActionId::Coincidence, u"Coincidence"_s, 1475);
    item(calculate, ActionId::CompareCoders, u"Compare coders..."_s);

    QMenu *options = makeMenu(ActionId::Options, u"&Options"_s, 5200);
    item(options, ActionId::DefaultTextFont, u"Default text font"_s, 5220);
    item(options, ActionId::ExchangeUserName, u"User name in exchange files"_s);
    item(options, ActionId::Upgrade, u"Upgrade"_s, 6300);

    QAction *bar = makeAction(ActionId::Bar, u"|"_s, 0, u"Try this"_s);

    QMenu *help = makeMenu(ActionId::Help, u"&Help"_s, 1500);
    item(help, ActionId::HelpContents, u"Contents"_s);
    item(help, ActionId::HelpSearch, u"Search for help on - -"_s);
    item(help, ActionId::HelpHowTo, u"How to use help"_s);
    help->addSeparator();
    item(help, ActionId::About, u"About"_s, 1540);

    QAction *label1 = makeAction(ActionId::MainMenuLabel, u"       <--- Main menu"_s, 4000);

    m_barActions[MainMenu1] = {project->menuAction(), edit->menuAction(),
                               code->menuAction(),    retrieve->menuAction(),
                               analyze->menuAction(), calculate->menuAction(),
                               options->menuAction(), bar,
                               help->menuAction(),    label1};

    // Node-editing menu bar.
    QMenu *add = makeMenu(ActionId::Add, u"&Add"_s, 3150);
    item(add, ActionId::SubNode, u"Sub node"_s, 3151);
    item(add, ActionId::SideNode, u"Side node"_s, 3152);
    QMenu *del = makeMenu(ActionId::Delete, u"&Delete"_s, 3160);
    item(del, ActionId::DeleteLower, u"all lower nodes"_s, 3161);
    item(del, ActionId::DeleteThis, u"this and all lower"_s, 3162);
    QMenu *edit2 = makeMenu(ActionId::NodeEdit, u"&Edit"_s, 3200);
    item(edit2, ActionId::NodeMemo, u"Memo"_s, 3215);
    item(edit2, ActionId::NodeName, u"Name"_s, 3220);
    QMenu *color = sub(edit2, ActionId::NodeColor, u"Color"_s, 3210);
    item(color, ActionId::ColorThis, u"This"_s, 3210);
    item(color, ActionId::ColorThisBelow, u"This and below"_s, 3210);
    item(color, ActionId::ColorBelow, u"Below"_s, 3210);
    QMenu *status = sub(edit2, ActionId::NodeStatus, u"Status"_s, 3240);
    item(status, ActionId::Activate, u"Activate"_s, 3240);
    item(status, ActionId::Pacify, u"Pacify"_s, 3240);
    item(edit2, ActionId::NodeValues, u"Values"_s, 3250)->setEnabled(false);
    item(edit2, ActionId::Selection, u"Selection"_s, 3260);
    QMenu *tools = makeMenu(ActionId::Tools, u"&Tools"_s, 3300);
    QMenu *expand = sub(tools, ActionId::Expand, u"Expand"_s, 3275);
    item(expand, ActionId::ExpandWhole, u"whole tree"_s, 3275);
    item(expand, ActionId::ExpandLower, u"lower tree"_s, 3275);
    QMenu *collapse = sub(tools, ActionId::Collapse, u"Collapse"_s, 3278);
    item(collapse, ActionId::CollapseWhole, u"whole tree"_s, 3278);
    item(collapse, ActionId::CollapseLower, u"lower tree"_s, 3278);
    item(tools, ActionId::SortSubTree, u"Sort sub tree"_s, 3282);
    QMenu *toolsValues = sub(tools, ActionId::ToolsValues, u"Values"_s, 3270);
    item(toolsValues, ActionId::ValuesCreate, u"Create"_s, 3270);
    item(toolsValues, ActionId::ValuesRemove, u"Remove"_s, 3270);
    QMenu *print = sub(tools, ActionId::PrintNodeTree, u"Print node tree"_s, 3290);
    item(print, ActionId::PrintTotal, u"Total tree"_s, 3290);
    item(print, ActionId::PrintFromSelected, u"From selected"_s, 3290);
    QAction *ret = makeAction(ActionId::Return, u"&Return"_s);
    QAction *label2 =
        makeAction(ActionId::EditNodeMenuLabel, u"       <---  Edit node menu"_s, 4000);
    m_barActions[MainMenu2] = {add->menuAction(),
                               del->menuAction(),
                               edit2->menuAction(),
                               tools->menuAction(),
                               ret,
                               label2};

    // Coding menu bar.
    QMenu *addNode = makeMenu(ActionId::AddNode, u"&Add node"_s);
    item(addNode, ActionId::CodingAddSub, u"Add sub node"_s);
    item(addNode, ActionId::CodingAddSide, u"Add side node"_s);
    QAction *latest = makeAction(ActionId::CodeUsingLatest, u"Code &using latest"_s, 0, u"xxx"_s);
    QAction *cancel = makeAction(ActionId::CancelPick, u"&Cancel "_s);
    m_barActions[MainMenu3] = {addNode->menuAction(), latest, cancel};

    // What the commands of this window do; the others come with their windows.
    connectTo(ActionId::LastProject, [this] {
        if (openProject(m_state.lastProject))
            setCommandState(true);
    });
    connectTo(ActionId::Save, &MainWindow::saveProject);
    connectTo(ActionId::Close, [this] {
        closeProject();
        setCommandState(false);
    });
    connectTo(ActionId::Exit, [this] { close(); });
    connectTo(ActionId::Nodes, [this] {
        for (QLatin1StringView n : ActionId::NodeEditingCommands)
            action(n)->setEnabled(true);
        showMenuBar(MainMenu2);
    });
    connectTo(ActionId::Return, [this] {
        if (m_state.tree.treeModified())
            writeNodeFile(false);
        setCommandState(true);
        showMenuBar(MainMenu1);
    });
    connectTo(ActionId::Bar, [this] {
        m_ui.message(u"How are you?"_s, u"Hello"_s, Interaction::Icon::None, Interaction::Ok, this);
    });
    connectTo(ActionId::DefaultTextFont, &MainWindow::chooseDefaultFont);
    connectTo(ActionId::About, [this] { m_ui.exec(*m_about); });
    connectTo(ActionId::HelpContents, [this] { helpWindow()->showContents(); });
    connectTo(ActionId::HelpSearch, [this] { helpWindow()->showSearch(); });
    connectTo(ActionId::HelpHowTo, [this] { helpWindow()->showHelpOnHelp(); });
    connectTo(ActionId::ExpandWhole, [this] { m_treeView->expandAll(); });
    connectTo(ActionId::CollapseWhole, [this] { m_treeView->collapseAll(); });
    connectTo(ActionId::ExpandLower, [this] {
        if (Node *n = selectedNode())
            m_treeView->expandRecursively(m_model->indexOf(n));
    });
    connectTo(ActionId::CollapseLower, [this] {
        if (Node *n = selectedNode()) {
            const QModelIndex i = m_model->indexOf(n);
            std::function<void(const QModelIndex &)> fold = [&](const QModelIndex &x) {
                for (int r = 0; r < m_model->rowCount(x); ++r)
                    fold(m_model->index(r, 0, x));
                m_treeView->collapse(x);
            };
            fold(i);
        }
    });
    // The coding window sets what these two do besides the pick.
    connectTo(ActionId::CodeUsingLatest, [this] { runPick(); });
    connectTo(ActionId::CancelPick, [this] { endPick(); });
    later({ActionId::New,
           ActionId::Open,
           ActionId::CleanupExcl,
           ActionId::CleanupIncl,
           ActionId::NamesAdd,
           ActionId::NamesRemove,
           ActionId::VariablesAdd,
           ActionId::VariablesRemove,
           ActionId::FileValues,
           ActionId::FixedLineLength,
           ActionId::EditValues,
           ActionId::EditText,
           ActionId::Unstructured,
           ActionId::Prestructured,
           ActionId::SetNodes,
           ActionId::RetrieveSegments,
           ActionId::RetrieveMemos,
           ActionId::RetrieveBoth,
           ActionId::TableOutput,
           ActionId::SpssOutput,
           ActionId::SpssAccumulated,
           ActionId::StataOutput,
           ActionId::Coincidence,
           ActionId::CompareCoders,
           ActionId::Upgrade,
           ActionId::SubNode,
           ActionId::SideNode,
           ActionId::DeleteLower,
           ActionId::DeleteThis,
           ActionId::NodeMemo,
           ActionId::NodeName,
           ActionId::ColorThis,
           ActionId::ColorThisBelow,
           ActionId::ColorBelow,
           ActionId::Activate,
           ActionId::Pacify,
           ActionId::NodeValues,
           ActionId::Selection,
           ActionId::SortSubTree,
           ActionId::ValuesCreate,
           ActionId::ValuesRemove,
           ActionId::PrintTotal,
           ActionId::PrintFromSelected,
           ActionId::CodingAddSub,
           ActionId::CodingAddSide});
}

void MainWindow::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupMenu1"_s);
    m_popup->installEventFilter(this);
    connect(m_popup, &QMenu::hovered, this, [this](QAction *h) { m_hoveredAction = h; });
    // Each item runs its counterpart of the node edit menu.
    auto mirror = [this](QMenu *menu, const QString &name, const QString &caption,
                         const QString &target) {
        QAction *a = makeAction(name, caption);
        menu->addAction(a);
        connect(a, &QAction::triggered, action(target), &QAction::trigger);
        return a;
    };
    mirror(m_popup, ActionId::PopAddSub, u"Add sub node"_s, ActionId::SubNode);
    mirror(m_popup, ActionId::PopAddSide, u"Add side node"_s, ActionId::SideNode);
    m_popup->addSeparator();
    mirror(m_popup, ActionId::PopMemo, u"Edit memo"_s, ActionId::NodeMemo);
    mirror(m_popup, ActionId::PopName, u"Edit name"_s, ActionId::NodeName);
    QMenu *color = makeMenu(ActionId::PopColor, u"Edit color"_s);
    m_popup->addMenu(color);
    mirror(color, ActionId::PopColorThis, u"this"_s, ActionId::ColorThis);
    mirror(color, ActionId::PopColorThisBelow, u"this and below"_s, ActionId::ColorThisBelow);
    mirror(color, ActionId::PopColorBelow, u"below"_s, ActionId::ColorBelow);
    QMenu *status = makeMenu(ActionId::PopStatus, u"Edit status"_s);
    m_popup->addMenu(status);
    mirror(status, ActionId::PopActivate, u"activate"_s, ActionId::Activate);
    mirror(status, ActionId::PopPacify, u"pacify"_s, ActionId::Pacify);
}
