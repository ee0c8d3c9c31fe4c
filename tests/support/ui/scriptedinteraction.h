#pragma once

#include "ui/shell/interaction.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <variant>

// The test side of the interaction seam: answers come from a queue that the test fills
// beforehand, and every text shown is logged. An exchange with no answer queued (or with an
// answer of the wrong kind) fails the running test at once and returns "cancel", so no test can
// hang on a modal dialog. Timed messages need no answer: they are logged and return at once.
class ScriptedInteraction final : public Interaction
{
public:
    struct Shown
    {
        QString kind;    // "message", "timed", "color", "font", "open", "save", "dialog"
        QString text;    // message text, or the dialog's window title
        QString caption; // message caption, or the chooser's caption
        int buttons = 0;
    };
    using DialogScript = std::function<int(QDialog &)>;
    using WindowScript = std::function<void(QWidget &)>;

    ~ScriptedInteraction() override;

    void answerButton(int button) { m_answers.emplace_back(button); }
    void answerColor(std::optional<QColor> c) { m_answers.emplace_back(c); }
    void answerFont(std::optional<QFont> f) { m_answers.emplace_back(f); }
    void answerFile(const QString &path) { m_answers.emplace_back(path); }
    // The script gets the dialog, constructed and shown non-modally, fills it in through its
    // widgets (QTest), and returns what exec() returns.
    void answerDialog(DialogScript script) { m_answers.emplace_back(std::move(script)); }
    // For a window shown modally: the script gets the shown window and works it; the modal
    // showing ends when the script returns (the window is then hidden).
    void answerWindow(WindowScript script) { m_answers.emplace_back(std::move(script)); }
    // For the print dialog: answerFile(path) prints to a PDF file at path; answerButton(Cancel)
    // cancels.

    const QList<Shown> &log() const { return m_log; }
    QStringList texts() const;
    QString lastText() const { return m_log.isEmpty() ? QString() : m_log.last().text; }
    qsizetype pendingAnswers() const { return qsizetype(m_answers.size()); }
    void clearLog() { m_log.clear(); }

    int message(const QString &text, const QString &caption, Icon icon, int buttons,
                QWidget *parent) override;
    void timedMessage(const QString &text, int seconds) override;
    std::optional<QColor> chooseColor(const QColor &initial, QWidget *parent) override;
    std::optional<QFont> chooseFont(const QFont &initial, QWidget *parent) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter,
                         QWidget *parent) override;
    QString saveFileName(const QString &caption, const QString &proposed, const QString &filter,
                         QWidget *parent) override;
    int exec(QDialog &dialog) override;
    void showModal(QWidget &window) override;
    bool setUpPrinter(QPrinter &printer, QWidget *parent) override;

private:
    using Answer = std::variant<int, std::optional<QColor>, std::optional<QFont>, QString,
                                DialogScript, WindowScript>;
    template <typename T> bool take(const Shown &shown, T *out);
    // The next answer, logged as shown; nullopt (and a failed test) when none is queued.
    std::optional<Answer> next(const Shown &shown);

    std::deque<Answer> m_answers;
    QList<Shown> m_log;
};
