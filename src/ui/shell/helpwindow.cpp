/*
 * Shows the help file in a separate window: a browser on the right, and on the left a search box
 * over a list of topics. load() reads the file into the browser and builds the topic index, one
 * topic per anchor, titled by the first heading found from that anchor on. The search text filters
 * the list by title or text. showTopic and the other show functions move the browser to an anchor
 * and bring the window forward. The file is loaded once, in the constructor.
 */
#include "ui/shell/helpwindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The Qt::Window flag makes this a top-level window even though it has a parent.
HelpWindow::HelpWindow(const QString &helpFile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_file(helpFile), m_browser(new QTextBrowser(this)),
      m_search(new QLineEdit(this)), m_topics(new QListWidget(this))
{
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(u"Morla Help"_s);
    m_browser->setObjectName(u"HelpBrowser"_s);
    m_browser->setOpenLinks(true);
    m_search->setObjectName(u"HelpSearch"_s);
    m_search->setPlaceholderText(u"Search for help on"_s);
    m_search->setClearButtonEnabled(true);
    m_topics->setObjectName(u"HelpTopics"_s);

    auto *left = new QWidget(this);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(u"Search for help on:"_s, left));
    ll->addWidget(m_search);
    ll->addWidget(m_topics, 1);

    // Back and forward walk the places visited, as links and topics were followed.
    auto *buttons = new QHBoxLayout;
    auto *contents = new QPushButton(u"&Contents"_s, this);
    auto *back = new QPushButton(u"&Back"_s, this);
    auto *forward = new QPushButton(u"&Forward"_s, this);
    back->setObjectName(u"HelpBack"_s);
    // Both start disabled and follow the browser's history signals from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split);
    resize(820, 560);

    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::filterTopics);
    // Each list item keeps its anchor under Qt::UserRole; activating or clicking it jumps there.
    connect(m_topics, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { showTopic(item->data(Qt::UserRole).toString()); });
    connect(m_topics, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showTopic(item->data(Qt::UserRole).toString()); });
    load();
}

HelpWindow::~HelpWindow() = default;

// The file is opened only to find out whether it can be read. On failure a "No help" page names
// the file and the error, m_loaded stays false and no topics are indexed.
void HelpWindow::load()
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_browser->setHtml(u"<h2>No help</h2><p>The help file could not be read: "_s +
                           m_file.toHtmlEscaped() + u" ("_s + f.errorString().toHtmlEscaped() +
                           u").</p>"_s);
        return;
    }
    // Closed again because the browser reads the file itself through its source URL.
    f.close();
    // Loaded as a source (not as bare HTML) so that links and the back history work.
    m_browser->setSource(QUrl::fromLocalFile(m_file), QTextDocument::HtmlResource);
    m_loaded = true;

    // Index the topics: each anchor starts one, titled by the next heading's text.
    QTextDocument *doc = m_browser->document();
    // Text before the first anchor belongs to no topic. After each anchor, the later blocks build
    // up that topic until the next anchor starts a new one.
    Topic *open = nullptr;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            for (const QString &n : names) {
                m_topicsIndex.append(Topic{n, QString(), QString()});
                open = &m_topicsIndex.last();
            }
        }
        if (!open)
            continue;
        const QString text = b.text().trimmed();
        // Only the first non-empty heading becomes the title. An anchor followed by no heading
        // before the next anchor stays untitled and is never listed.
        if (open->title.isEmpty() && b.blockFormat().headingLevel() > 0 && !text.isEmpty())
            open->title = text;
        // The searchable text is every trimmed block, each followed by a space.
        open->text += text + u' ';
    }
    // An empty key lists every titled topic.
    filterTopics(QString());
}

QStringList HelpWindow::anchors() const
{
    QStringList out;
    for (const Topic &t : m_topicsIndex)
        out << t.anchor;
    return out;
}

// Rebuilt from scratch on every change of the search text. A topic is listed when the key is empty
// or when its title or its text contains the key, ignoring case.
void HelpWindow::filterTopics(const QString &key)
{
    m_topics->clear();
    for (const Topic &t : std::as_const(m_topicsIndex)) {
        if (t.title.isEmpty())
            continue;
        if (!key.isEmpty() && !t.title.contains(key, Qt::CaseInsensitive) &&
            !t.text.contains(key, Qt::CaseInsensitive))
            continue;
        auto *item = new QListWidgetItem(t.title, m_topics);
        item->setData(Qt::UserRole, t.anchor);
    }
}

// A numeric context is used as an anchor name: context 12 goes to anchor "12".
void HelpWindow::showTopic(int context)
{
    showTopic(QString::number(context));
}

// The anchor is remembered, and the window shown, even when the file didn't load; the browser then
// keeps its "No help" page.
void HelpWindow::showTopic(const QString &anchor)
{
    m_current = anchor;
    if (m_loaded) {
        QUrl url = QUrl::fromLocalFile(m_file);
        url.setFragment(anchor);
        m_browser->setSource(url, QTextDocument::HtmlResource);
    }
    present();
}

void HelpWindow::showContents()
{
    showTopic(u"contents"_s);
}

// Clearing the search text fires textChanged, which lists every titled topic again before focus
// moves to the box.
void HelpWindow::showSearch()
{
    m_search->clear();
    present();
    m_search->setFocus();
}

void HelpWindow::showHelpOnHelp()
{
    showTopic(u"helponhelp"_s);
}

// raise and activateWindow bring back a window that is already open but hidden behind others.
void HelpWindow::present()
{
    show();
    raise();
    activateWindow();
}
