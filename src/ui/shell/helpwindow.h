#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

// The help viewer over the program's help document (morla.hlp beside the program: HTML with
// one anchor per help context number). It shows a topic, the contents, a search over the
// topics, and help on using help.
class HelpWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpWindow)

public:
    explicit HelpWindow(const QString &helpFile, QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Shows the topic of a help context number, or of a named topic ("IDH_Upgrade").
    void showTopic(int context);
    void showTopic(const QString &anchor);
    void showContents();
    // Opens the search with an empty key.
    void showSearch();
    void showHelpOnHelp();

    bool isLoaded() const { return m_loaded; }
    QString currentAnchor() const { return m_current; }
    QTextBrowser *browser() const { return m_browser; }
    QLineEdit *searchBox() const { return m_search; }
    QListWidget *topicList() const { return m_topics; }
    // The anchors of the document's topics, in order.
    QStringList anchors() const;

private:
    struct Topic
    {
        QString anchor;
        QString title;
        QString text; // plain text, for the search
    };
    void load();
    void filterTopics(const QString &key);
    void present();

    QString m_file;
    QTextBrowser *m_browser;
    QLineEdit *m_search;
    QListWidget *m_topics;
    QVector<Topic> m_topicsIndex;
    QString m_current;
    bool m_loaded = false;
};
