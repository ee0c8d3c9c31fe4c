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
    auto later = [this](std::initializer_list<const char16_t *> names) {
        for (const char16_t *n : names)
            setCommand(QString::fromUtf16(n), [this] { notAvailable(); });
    };

    // Main menu bar.
    QMenu *project = makeMenu(u"Project"_s, u"&Project"_s, 1100, u"Begin or end using Morla"_s);
    item(project, u"New"_s, u"&New"_s, 1120, u"Define a new project"_s);
    item(project, u"Open"_s, u"&Open"_s, 1130, u"Open an existing project"_s);
    item(project, u"Save"_s, u"&Save"_s, 1145, u"Save everything"_s);
    item(project, u"Close"_s, u"&Close"_s, 1140, u"save and close project"_s);
    QMenu *cleanup = sub(project, u"Cleanup"_s, u"Clean-&up"_s);
    item(cleanup, u"CleanupExcl"_s, u"project excl. text files"_s, 1160);
    item(cleanup, u"CleanupIncl"_s, u"project incl. text files"_s, 1165);
    QMenu *exportMenu = sub(project, u"Export"_s, u"Ex&port"_s, 1170,
                            u"Write the project for other analysis programs"_s);
    item(exportMenu, u"ExportQdpx"_s, u"Exchange project (.qdpx)"_s, 1170);
    item(exportMenu, u"ExportQdc"_s, u"Codebook (.qdc)"_s, 1170);
    item(project, u"Import"_s, u"&Import"_s, 1175, u"Make a project from another program's"_s);
    project->addSeparator();
    item(project, u"LastProject"_s, QString());
    QAction *sep = project->addSeparator();
    sep->setObjectName(u"LastProjectSeparator"_s);
    m_actions.insert(sep->objectName(), sep);
    item(project, u"Exit"_s, u"E&xit"_s, 1150, u"Good Bye"_s);

    QMenu *edit = makeMenu(u"Edit"_s, u"&Edit"_s, 1200);
    QMenu *file = sub(edit, u"EditFile"_s, u"File"_s, 1226);
    QMenu *names = sub(file, u"FileNames"_s, u"Names"_s, 1220);
    item(names, u"NamesAdd"_s, u"Add"_s, 1230);
    item(names, u"NamesRemove"_s, u"Remove"_s, 1233);
    QMenu *variables = sub(file, u"FileVariables"_s, u"Variables"_s, 1236);
    item(variables, u"VariablesAdd"_s, u"Add"_s, 1238);
    item(variables, u"VariablesRemove"_s, u"Remove"_s, 1250);
    item(file, u"FileValues"_s, u"Values"_s, 1260);
    item(file, u"FixedLineLength"_s, u"Fixed line length"_s, 1270)->setCheckable(true);
    item(edit, u"Nodes"_s, u"Nodes"_s, 1350);
    item(edit, u"EditValues"_s, u"Values"_s, 1260)->setVisible(false);
    item(edit, u"EditText"_s, u"Text"_s, 1900);

    QMenu *code = makeMenu(u"Code"_s, u"&Code"_s, 1400);
    item(code, u"Unstructured"_s, u"Unstructured"_s, 1410);
    item(code, u"Prestructured"_s, u"Prestructured"_s, 1420);

    QMenu *retrieve = makeMenu(u"Retrieve"_s, u"&Retrieve"_s, 1450);
    item(retrieve, u"SetNodes"_s, u"Set nodes"_s, 1452);
    QMenu *doRetrieve = sub(retrieve, u"DoRetrieve"_s, u"Do retrieve "_s, 1454);
    item(doRetrieve, u"RetrieveSegments"_s, u"Text segments"_s, 1456);
    item(doRetrieve, u"RetrieveMemos"_s, u"Segment memos"_s, 1457);
    item(doRetrieve, u"RetrieveBoth"_s, u"Text and memo"_s);

    QMenu *analyze = makeMenu(u"Analyze"_s, u"&Analyze"_s, 1460);
    item(analyze, u"TableOutput"_s, u"Table output"_s, 1462);
    item(analyze, u"SpssOutput"_s, u"SPSS syntax file output"_s, 1464);
    item(analyze, u"SpssAccumulated"_s, u"SPSS - files accumulated"_s, 1466);
    item(analyze, u"StataOutput"_s, u"STATA do file output"_s, 1467);

    QMenu *calculate = makeMenu(u"Calculate"_s, u"Calculate"_s);
    item(calculate, u"Coincidence"_s, u"Coincidence"_s, 1475);

    QMenu *options = makeMenu(u"Options"_s, u"&Options"_s, 5200);
    item(options, u"DefaultTextFont"_s, u"Default text font"_s, 5220);
    item(options, u"Upgrade"_s, u"Upgrade"_s, 6300);

    QAction *bar = makeAction(u"Bar"_s, u"|"_s, 0, u"Try this"_s);

    QMenu *help = makeMenu(u"Help"_s, u"&Help"_s, 1500);
    item(help, u"HelpContents"_s, u"Contents"_s);
    item(help, u"HelpSearch"_s, u"Search for help on - -"_s);
    item(help, u"HelpHowTo"_s, u"How to use help"_s);
    help->addSeparator();
    item(help, u"About"_s, u"About"_s, 1540);

    QAction *label1 = makeAction(u"MainMenuLabel"_s, u"       <--- Main menu"_s, 4000);

    m_barActions[MainMenu1] = {project->menuAction(), edit->menuAction(),
                               code->menuAction(),    retrieve->menuAction(),
                               analyze->menuAction(), calculate->menuAction(),
                               options->menuAction(), bar,
                               help->menuAction(),    label1};

    // Node-editing menu bar.
    QMenu *add = makeMenu(u"Add"_s, u"&Add"_s, 3150);
    item(add, u"SubNode"_s, u"Sub node"_s, 3151);
    item(add, u"SideNode"_s, u"Side node"_s, 3152);
    QMenu *del = makeMenu(u"Delete"_s, u"&Delete"_s, 3160);
    item(del, u"DeleteLower"_s, u"all lower nodes"_s, 3161);
    item(del, u"DeleteThis"_s, u"this and all lower"_s, 3162);
    QMenu *edit2 = makeMenu(u"NodeEdit"_s, u"&Edit"_s, 3200);
    item(edit2, u"NodeMemo"_s, u"Memo"_s, 3215);
    item(edit2, u"NodeName"_s, u"Name"_s, 3220);
    QMenu *color = sub(edit2, u"NodeColor"_s, u"Color"_s, 3210);
    item(color, u"ColorThis"_s, u"This"_s, 3210);
    item(color, u"ColorThisBelow"_s, u"This and below"_s, 3210);
    item(color, u"ColorBelow"_s, u"Below"_s, 3210);
    QMenu *status = sub(edit2, u"NodeStatus"_s, u"Status"_s, 3240);
    item(status, u"Activate"_s, u"Activate"_s, 3240);
    item(status, u"Pacify"_s, u"Pacify"_s, 3240);
    item(edit2, u"NodeValues"_s, u"Values"_s, 3250)->setEnabled(false);
    item(edit2, u"Selection"_s, u"Selection"_s, 3260);
    QMenu *tools = makeMenu(u"Tools"_s, u"&Tools"_s, 3300);
    QMenu *expand = sub(tools, u"Expand"_s, u"Expand"_s, 3275);
    item(expand, u"ExpandWhole"_s, u"whole tree"_s, 3275);
    item(expand, u"ExpandLower"_s, u"lower tree"_s, 3275);
    QMenu *collapse = sub(tools, u"Collapse"_s, u"Collapse"_s, 3278);
    item(collapse, u"CollapseWhole"_s, u"whole tree"_s, 3278);
    item(collapse, u"CollapseLower"_s, u"lower tree"_s, 3278);
    item(tools, u"SortSubTree"_s, u"Sort sub tree"_s, 3282);
    QMenu *toolsValues = sub(tools, u"ToolsValues"_s, u"Values"_s, 3270);
    item(toolsValues, u"ValuesCreate"_s, u"Create"_s, 3270);
    item(toolsValues, u"ValuesRemove"_s, u"Remove"_s, 3270);
    QMenu *print = sub(tools, u"PrintNodeTree"_s, u"Print node tree"_s, 3290);
    item(print, u"PrintTotal"_s, u"Total tree"_s, 3290);
    item(print, u"PrintFromSelected"_s, u"From selected"_s, 3290);
    QAction *ret = makeAction(u"Return"_s, u"&Return"_s);
    QAction *label2 = makeAction(u"EditNodeMenuLabel"_s, u"       <---  Edit node menu"_s, 4000);
    m_barActions[MainMenu2] = {add->menuAction(),
                               del->menuAction(),
                               edit2->menuAction(),
                               tools->menuAction(),
                               ret,
                               label2};

    // Coding menu bar.
    QMenu *addNode = makeMenu(u"AddNode"_s, u"&Add node"_s);
    item(addNode, u"CodingAddSub"_s, u"Add sub node"_s);
    item(addNode, u"CodingAddSide"_s, u"Add side node"_s);
    QAction *latest = makeAction(u"CodeUsingLatest"_s, u"Code &using latest"_s, 0, u"xxx"_s);
    QAction *cancel = makeAction(u"CancelPick"_s, u"&Cancel "_s);
    m_barActions[MainMenu3] = {addNode->menuAction(), latest, cancel};

    // What the commands of this window do; the others come with their windows.
    connectTo(u"LastProject"_s, [this] {
        if (openProject(m_state.lastProject))
            setCommandState(true);
    });
    connectTo(u"Save"_s, &MainWindow::saveProject);
    connectTo(u"Close"_s, [this] {
        closeProject();
        setCommandState(false);
    });
    connectTo(u"Exit"_s, [this] { close(); });
    connectTo(u"Nodes"_s, [this] {
        for (const char16_t *n : {u"Delete", u"NodeEdit", u"Tools", u"Return"})
            action(QString::fromUtf16(n))->setEnabled(true);
        showMenuBar(MainMenu2);
    });
    connectTo(u"Return"_s, [this] {
        if (m_state.tree.treeModified())
            writeNodeFile(false);
        setCommandState(true);
        showMenuBar(MainMenu1);
    });
    connectTo(u"Bar"_s, [this] {
        m_ui.message(u"How are you?"_s, u"Hello"_s, Interaction::Icon::None, Interaction::Ok, this);
    });
    connectTo(u"DefaultTextFont"_s, &MainWindow::chooseDefaultFont);
    connectTo(u"About"_s, [this] { m_ui.exec(*m_about); });
    connectTo(u"HelpContents"_s, [this] { helpWindow()->showContents(); });
    connectTo(u"HelpSearch"_s, [this] { helpWindow()->showSearch(); });
    connectTo(u"HelpHowTo"_s, [this] { helpWindow()->showHelpOnHelp(); });
    connectTo(u"ExpandWhole"_s, [this] { m_treeView->expandAll(); });
    connectTo(u"CollapseWhole"_s, [this] { m_treeView->collapseAll(); });
    connectTo(u"ExpandLower"_s, [this] {
        if (Node *n = selectedNode())
            m_treeView->expandRecursively(m_model->indexOf(n));
    });
    connectTo(u"CollapseLower"_s, [this] {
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
    connectTo(u"CodeUsingLatest"_s, [this] { runPick(); });
    connectTo(u"CancelPick"_s, [this] { endPick(); });
    later({u"New",
           u"Open",
           u"CleanupExcl",
           u"CleanupIncl",
           u"NamesAdd",
           u"NamesRemove",
           u"VariablesAdd",
           u"VariablesRemove",
           u"FileValues",
           u"FixedLineLength",
           u"EditValues",
           u"EditText",
           u"Unstructured",
           u"Prestructured",
           u"SetNodes",
           u"RetrieveSegments",
           u"RetrieveMemos",
           u"RetrieveBoth",
           u"TableOutput",
           u"SpssOutput",
           u"SpssAccumulated",
           u"StataOutput",
           u"Coincidence",
           u"Upgrade",
           u"SubNode",
           u"SideNode",
           u"DeleteLower",
           u"DeleteThis",
           u"NodeMemo",
           u"NodeName",
           u"ColorThis",
           u"ColorThisBelow",
           u"ColorBelow",
           u"Activate",
           u"Pacify",
           u"NodeValues",
           u"Selection",
           u"SortSubTree",
           u"ValuesCreate",
           u"ValuesRemove",
           u"PrintTotal",
           u"PrintFromSelected",
           u"CodingAddSub",
           u"CodingAddSide"});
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
    mirror(m_popup, u"PopAddSub"_s, u"Add sub node"_s, u"SubNode"_s);
    mirror(m_popup, u"PopAddSide"_s, u"Add side node"_s, u"SideNode"_s);
    m_popup->addSeparator();
    mirror(m_popup, u"PopMemo"_s, u"Edit memo"_s, u"NodeMemo"_s);
    mirror(m_popup, u"PopName"_s, u"Edit name"_s, u"NodeName"_s);
    QMenu *color = makeMenu(u"PopColor"_s, u"Edit color"_s);
    m_popup->addMenu(color);
    mirror(color, u"PopColorThis"_s, u"this"_s, u"ColorThis"_s);
    mirror(color, u"PopColorThisBelow"_s, u"this and below"_s, u"ColorThisBelow"_s);
    mirror(color, u"PopColorBelow"_s, u"below"_s, u"ColorBelow"_s);
    QMenu *status = makeMenu(u"PopStatus"_s, u"Edit status"_s);
    m_popup->addMenu(status);
    mirror(status, u"PopActivate"_s, u"activate"_s, u"Activate"_s);
    mirror(status, u"PopPacify"_s, u"pacify"_s, u"Pacify"_s);
}
