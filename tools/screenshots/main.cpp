// screenshots OUTPUT-FOLDER: saves a PNG of every window of Morla into OUTPUT-FOLDER, each with
// the demo project's content in it, for a look at the windows (and for the README). It runs
// the real windows over a demo project made in a temporary folder; a modal window is grabbed
// while it is shown and then closed. Run it headless with QT_QPA_PLATFORM=offscreen, or under
// Xvfb for the platform's own look. "screenshots OUTPUT-FOLDER --charts PROJECT-FOLDER
// [VARIABLE]" shoots the chart windows alone over another project (a generated corpus).
#include "core/catalog/segment.h"
#include "core/catalog/segmentmemo.h"
#include "core/commands/actionids.h"
#include "core/demo/demoproject.h"
#include "core/nodes/nodetree.h"
#include "core/platform/settings.h"
#include "core/project/textfiles.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"
#include "ui/analysis/coincidencedialog.h"
#include "ui/charts/codefrequencieswindow.h"
#include "ui/charts/codelinewindow.h"
#include "ui/charts/relationmatrixwindow.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindow.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/editor/editorwindow.h"
#include "ui/project/newprojectdialog.h"
#include "ui/project/textfilechooser.h"
#include "ui/retrieval/specifyretrievaldialog.h"
#include "ui/retrieval/variablelimitdialog.h"
#include "ui/shell/aboutdialog.h"
#include "ui/shell/helpwindow.h"
#include "ui/shell/interaction.h"
#include "ui/shell/mainwindow.h"
#include "ui/variables/addvariablesdialog.h"
#include "ui/variables/removevariablesdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>

#include <cstdio>
#include <deque>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fusion's colours turned dark, as a desktop's dark theme gives them.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    p.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    return p;
}

// Lets the windows lay themselves out and paint.
void settle(int ms = 50)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
}

// The modal exchanges of a run: each modal window runs the next queued step while it is shown
// (which grabs it), then closes; a message is printed and answered No, or with its only
// button; the choosers are cancelled.
class ShootingInteraction final : public Interaction
{
public:
    using Step = std::function<void(QWidget &)>;
    void expect(Step step) { m_steps.push_back(std::move(step)); }
    qsizetype pending() const { return qsizetype(m_steps.size()); }

    int message(const QString &text, const QString &caption, Icon, int buttons, QWidget *) override
    {
        std::fprintf(stderr, "screenshots: message \"%s\": %s\n", qPrintable(caption),
                     qPrintable(text));
        for (const Button b : {No, Cancel, Ok, Yes}) {
            if (buttons & b)
                return b;
        }
        return Cancel;
    }
    void timedMessage(const QString &text, int) override
    {
        std::fprintf(stderr, "screenshots: notice: %s\n", qPrintable(text));
    }
    std::optional<QColor> chooseColor(const QColor &, QWidget *) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &, QWidget *) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &, QWidget *) override
    {
        return {};
    }
    QString saveFileName(const QString &, const QString &, const QString &, QWidget *) override
    {
        return {};
    }
    int exec(QDialog &dialog) override
    {
        run(dialog);
        return QDialog::Rejected;
    }
    void showModal(QWidget &window) override { run(window); }
    bool setUpPrinter(QPrinter &, QWidget *) override { return false; }

private:
    void run(QWidget &window)
    {
        if (m_steps.empty()) {
            std::fprintf(stderr, "screenshots: %s was shown unasked\n",
                         qPrintable(window.windowTitle()));
            return;
        }
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        window.show();
        settle();
        step(window);
        window.hide();
    }

    std::deque<Step> m_steps;
};

class Shooter
{
public:
    explicit Shooter(const QString &folder) : m_folder(folder) {}

    // Saves widget as name.png after the events that lay it out.
    void save(QWidget *widget, const QString &name)
    {
        settle();
        const QString path = m_folder + u'/' + name + u".png"_s;
        if (widget && widget->grab().save(path)) {
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        } else {
            std::fprintf(stderr, "screenshots: %s was not saved\n", qPrintable(path));
            ++m_failures;
        }
    }
    int failures() const { return m_failures; }

private:
    QString m_folder;
    int m_failures = 0;
};

void trigger(QObject *root, QLatin1StringView objectName)
{
    for (QAction *a : root->findChildren<QAction *>(objectName)) {
        if (a->isEnabled()) {
            a->trigger();
            return;
        }
    }
    std::fprintf(stderr, "screenshots: no enabled command %s\n", qPrintable(objectName));
}

Node *nodeNamed(const NodeTree &tree, const QString &name)
{
    Node *found = nullptr;
    tree.topNode()->forEach([&](Node *n) {
        if (!found && n->name() == name)
            found = n;
    });
    return found;
}

// Clears the editor between two outputs, so that each picture shows one.
void clearEditor(MainWindow &w)
{
    w.editor()->clearText();
    w.editor()->setModified(false);
    w.editor()->hide();
}

// The charts over the open project: the code relations of the whole tree, the codes by a
// variable of the texts and the code line of the first text; suffix ends the files' names.
void shootCharts(MainWindow &w, Shooter &shot, const QString &variable, const QString &suffix)
{
    NodeTree &tree = w.state().tree;
    w.selectNode(tree.topNode());
    trigger(&w, ActionId::CodeRelations);
    if (auto *matrix = w.findChild<RelationMatrixWindow *>()) {
        matrix->resize(1000, 780);
        settle(100);
        shot.save(matrix, u"code-relations"_s + suffix);
        matrix->hide();
    }
    trigger(&w, ActionId::CodeFrequencies);
    if (auto *bars = w.findChild<CodeFrequenciesWindow *>()) {
        if (!variable.isEmpty())
            bars->variableChoice()->setCurrentText(variable);
        bars->resize(1200, 780);
        settle(100);
        shot.save(bars, u"code-frequencies"_s + suffix);
        bars->hide();
    }
    const QList<Node *> texts = textFileNodes(tree);
    if (!texts.isEmpty())
        w.selectNode(texts.at(0));
    trigger(&w, ActionId::CodeLine);
    if (auto *line = w.findChild<CodeLineWindow *>()) {
        line->resize(1000, 560);
        settle(100);
        shot.save(line, u"code-line"_s + suffix);
        line->hide();
    }
}

// The charts in the palette of the system, then in Fusion's dark one (which stays).
void shootChartsLightAndDark(MainWindow &w, Shooter &shot, const QString &variable)
{
    shootCharts(w, shot, variable, QString());
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    QApplication::setPalette(darkPalette());
    settle(100);
    shootCharts(w, shot, variable, u"-dark"_s);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Vorne"_s);
    QApplication::setApplicationName(u"Morla"_s);
    const QStringList args = QApplication::arguments();
    const bool chartsOnly = args.size() >= 4 && args.at(2) == u"--charts"_s;
    if ((args.size() != 2 && !chartsOnly) || args.size() > 5 || args.at(1).startsWith(u'-')) {
        std::fprintf(stderr,
                     "usage: screenshots OUTPUT-FOLDER [--charts PROJECT-FOLDER [VARIABLE]]\n"
                     "saves a PNG of every window of Morla, over the demo project; with\n"
                     "--charts, of the chart windows alone over that project (the codes by\n"
                     "VARIABLE), light and dark\n");
        return 2;
    }
    const QString out = QDir(args.at(1)).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "screenshots: the folder %s cannot be made\n", qPrintable(out));
        return 1;
    }
    Shooter shot(out);

    if (chartsOnly) {
        QTemporaryDir work;
        ShootingInteraction ui;
        SettingsStore settings(work.filePath(u"settings.ini"_s));
        MainWindow w(ui, settings);
        w.setGeometry(40, 40, 520, 640);
        w.show();
        if (!w.openProject(QDir(args.at(3)).absolutePath())) {
            std::fprintf(stderr, "screenshots: %s does not open\n", qPrintable(args.at(3)));
            return 1;
        }
        w.setCommandState(true);
        shootChartsLightAndDark(w, shot, args.size() > 4 ? args.at(4) : QString());
        w.closeProject();
        return shot.failures() == 0 ? 0 : 1;
    }

    QTemporaryDir work;
    ProjectPaths project;
    const ProjectResult made = createDemoProject(work.filePath(u"Demo project"_s), &project);
    if (!made.ok) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(made.message));
        return 1;
    }
    const DemoLayout demo = DemoLayout::in(work.filePath(u"Demo project"_s));
    ShootingInteraction ui;
    SettingsStore settings(work.filePath(u"settings.ini"_s));
    MainWindow w(ui, settings);
    // The help document where the sources keep it.
    w.state().programFolder = QStringLiteral(MORLA_RESOURCES_DIR) + u'/';
    w.setGeometry(40, 40, 520, 640);
    w.show();
    if (!w.openProject(project.folder)) {
        std::fprintf(stderr, "screenshots: the demo project does not open\n");
        return 1;
    }
    w.setCommandState(true);
    NodeTree &tree = w.state().tree;
    const QList<Node *> texts = textFileNodes(tree);

    // The main window with the whole tree, and the help on it.
    w.treeView()->expandAll();
    w.selectNode(nodeNamed(tree, u"Meeting neighbours"_s));
    shot.save(&w, u"main-window"_s);
    w.showHelp(1410);
    w.helpWindow()->resize(720, 560);
    shot.save(w.helpWindow(), u"help"_s);
    w.helpWindow()->hide();

    // The node dialogs and a node memo in the editor.
    w.selectNode(nodeNamed(tree, u"Food"_s));
    ui.expect([&](QWidget &d) {
        if (auto *name = d.findChild<QLineEdit *>())
            name->setText(u"Seeds and plants"_s);
        shot.save(&d, u"new-node"_s);
    });
    trigger(&w, ActionId::SubNode);
    w.selectNode(nodeNamed(tree, u"Motives"_s));
    ui.expect([&](QWidget &editor) {
        editor.resize(640, 400);
        shot.save(&editor, u"node-memo"_s);
    });
    trigger(&w, ActionId::NodeMemo);
    clearEditor(w);

    // The coding window on the first interview, and the memo of one of its segments.
    auto *coding = w.findChild<CodingWindow *>();
    w.selectNode(texts.first());
    trigger(&w, ActionId::Unstructured);
    if (coding && coding->isCodingOpen()) {
        coding->finishLayout();
        coding->resize(1000, 720);
        trigger(coding, "PaintAll"_L1);
        coding->segmentList()->setCurrentIndex(coding->listModel()->index(0));
        coding->textPane()->verticalScrollBar()->setValue(0);
        settle();
        shot.save(coding, u"coding-window"_s);
        for (int line = 0; line < coding->listModel()->rowCount(); ++line) {
            coding->selectFromList(line);
            const Segment *s = coding->selectedSegment();
            if (s && QFileInfo::exists(segmentMemoPath(w.state().projectFolder,
                                                       texts.first()->data.id, s->number()))) {
                ui.expect([&](QWidget &editor) {
                    editor.resize(640, 400);
                    shot.save(&editor, u"segment-memo"_s);
                });
                trigger(coding, "EditMemo"_L1);
                break;
            }
        }
        coding->close();
    } else {
        std::fprintf(stderr, "screenshots: the coding window did not open\n");
    }
    clearEditor(w);

    // The variable window on the files table, and its dialogs.
    w.selectNode(tree.filesNode());
    ui.expect([&](QWidget &vars) {
        vars.resize(900, 300);
        shot.save(&vars, u"variable-window"_s);
    });
    trigger(&w, ActionId::FileValues);
    const QFont listFont(u"MS Sans Serif"_s, 8);
    const VariableTable *filesTable = variableTable(tree.filesNode());
    QStringList fields;
    for (const DbfField &f : filesTable->dbf().fields())
        fields.append(f.name);
    AddVariablesDialog add(ui, fields, listFont, &w);
    add.show();
    add.nameEdit()->setText(u"Children"_s);
    shot.save(&add, u"add-variables"_s);
    add.hide();
    RemoveVariablesDialog remove(userVariableNames(filesTable->dbf()), listFont, &w);
    remove.show();
    shot.save(&remove, u"remove-variables"_s);
    remove.hide();

    // Retrieval: the report of one code's passages with their memos, and the dialogs.
    w.selectNode(nodeNamed(tree, u"Rules and plots"_s));
    trigger(&w, ActionId::RetrieveBoth);
    w.editor()->resize(900, 700);
    w.editor()->textArea()->moveCursor(QTextCursor::Start);
    shot.save(w.editor(), u"retrieval-report"_s);
    clearEditor(w);
    SpecifyRetrievalDialog specify(&w);
    specify.show();
    shot.save(&specify, u"retrieval-specify"_s);
    specify.hide();
    VariableLimitDialog limit(ui, &w);
    limit.setTable(&variableTable(tree.filesNode())->dbf());
    limit.show();
    limit.setVariableIndex(0);
    shot.save(&limit, u"retrieval-limit"_s);
    limit.hide();

    // Analysis: the code table of the values node, and the coincidence of two codes.
    w.selectNode(nodeNamed(tree, u"Motives"_s));
    trigger(&w, ActionId::TableOutput);
    w.editor()->resize(900, 640);
    w.editor()->textArea()->moveCursor(QTextCursor::Start);
    shot.save(w.editor(), u"table-output"_s);
    clearEditor(w);
    trigger(&w, ActionId::Coincidence);
    if (auto *dialog = w.findChild<CoincidenceDialog *>()) {
        w.selectNode(nodeNamed(tree, u"Rules and plots"_s));
        w.runPick();
        shot.save(dialog, u"coincidence-dialog"_s);
        w.selectNode(nodeNamed(tree, u"Meetings"_s));
        w.runPick();
        w.editor()->resize(900, 640);
        shot.save(w.editor(), u"coincidence"_s);
        clearEditor(w);
    }

    // The project dialogs, over the demo's folders.
    QDir::setCurrent(demo.textFolder);
    NewProjectDialog define(ui, listFont, &w);
    define.show();
    shot.save(&define, u"new-project"_s);
    define.hide();
    TextFileChooser chooser(ui, u"Community_gardens"_s, listFont, &w);
    chooser.show();
    settle(200);
    shot.save(&chooser, u"text-file-chooser"_s);
    chooser.hide();
    if (auto *about = w.findChild<AboutDialog *>()) {
        about->show();
        shot.save(about, u"about"_s);
        about->hide();
    }

    // Prestructured coding of a plain-text interview by its speakers.
    w.selectNode(texts.at(1));
    ui.expect([&](QWidget &window) { shot.save(&window, u"prestructured-window"_s); });
    trigger(&w, ActionId::Prestructured);

    // The charts, in the palette of the system and then in a dark one.
    shootChartsLightAndDark(w, shot, u"Role"_s);

    w.closeProject();
    if (ui.pending() > 0) {
        std::fprintf(stderr, "screenshots: %d windows that were to be shown were not\n",
                     int(ui.pending()));
        return 1;
    }
    return shot.failures() == 0 ? 0 : 1;
}
