/*
 * Test double of the interaction seam: every override logs what would be shown as a Shown record,
 * then pops the oldest queued answer. take() requires the answer's variant type to match what the
 * exchange needs, while next() hands the variant back unchecked so setUpPrinter can branch on it.
 * A missing or mismatched answer fails the running test and falls back to a cancelling result.
 * Dialogs and windows are shown non-modally while their script runs, then hidden again.
 */
#include "support/ui/scriptedinteraction.h"

#include <QDialog>
#include <QPrinter>
#include <QTest>

using namespace Qt::StringLiterals;

ScriptedInteraction::~ScriptedInteraction() = default;

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const Shown &s : m_log)
        out << s.text;
    return out;
}

template <typename T> bool ScriptedInteraction::take(const Shown &shown, T *out)
{
    // The exchange is logged before the queue is checked, so even a failed one shows in log() and
    // lastText().
    m_log.append(shown);
    if (m_answers.empty()) {
        const QByteArray why = "no answer queued for " + shown.kind.toUtf8() + " \"" +
                               shown.text.toUtf8() + "\" (" + shown.caption.toUtf8() + ")";
        QTest::qFail(why.constData(), __FILE__, __LINE__);
        return false;
    }
    Answer a = std::move(m_answers.front());
    // A mismatched answer is still consumed, so the next exchange takes the answer after it.
    m_answers.pop_front();
    // The type must match exactly: an answerFile queued where a message comes next fails here.
    if (T *v = std::get_if<T>(&a)) {
        *out = std::move(*v);
        return true;
    }
    const QByteArray why = "the queued answer does not fit " + shown.kind.toUtf8() + " \"" +
                           shown.text.toUtf8() + "\"";
    QTest::qFail(why.constData(), __FILE__, __LINE__);
    return false;
}

int ScriptedInteraction::message(const QString &text, const QString &caption, Icon, int buttons,
                                 QWidget *)
{
    int answer = 0;
    if (!take(Shown{u"message"_s, text, caption, buttons}, &answer))
        return Cancel;
    // The answer must share a bit with buttons: answering Ok to a Yes and No message fails and
    // returns Cancel.
    if (!(answer & buttons)) {
        QTest::qFail(qPrintable(u"answer is not a button of \""_s + text + u'"'), __FILE__,
                     __LINE__);
        return Cancel;
    }
    return answer;
}

void ScriptedInteraction::timedMessage(const QString &text, int seconds)
{
    // The caption slot holds the seconds as text, for example "5"; no answer is consumed.
    m_log.append(Shown{u"timed"_s, text, QString::number(seconds), 0});
}

std::optional<QColor> ScriptedInteraction::chooseColor(const QColor &initial, QWidget *)
{
    std::optional<QColor> c;
    // answerColor(std::nullopt) comes through as a cancelled chooser; the log holds the initial
    // colour's name.
    if (!take(Shown{u"color"_s, initial.name(), QString(), 0}, &c))
        return std::nullopt;
    return c;
}

std::optional<QFont> ScriptedInteraction::chooseFont(const QFont &initial, QWidget *)
{
    std::optional<QFont> f;
    if (!take(Shown{u"font"_s, initial.family(), QString(), 0}, &f))
        return std::nullopt;
    return f;
}

QString ScriptedInteraction::openFileName(const QString &caption, const QString &folder,
                                          const QString &, QWidget *)
{
    QString path;
    // A failed take leaves path empty, as a cancelled chooser returns.
    take(Shown{u"open"_s, folder, caption, 0}, &path);
    return path;
}

QString ScriptedInteraction::saveFileName(const QString &caption, const QString &proposed,
                                          const QString &, QWidget *)
{
    QString path;
    take(Shown{u"save"_s, proposed, caption, 0}, &path);
    return path;
}

int ScriptedInteraction::exec(QDialog &dialog)
{
    DialogScript script;
    if (!take(Shown{u"dialog"_s, dialog.windowTitle(), dialog.objectName(), 0}, &script))
        return QDialog::Rejected;
    // Shown so the script can work its widgets with QTest; the script's value becomes both the
    // dialog's result and exec()'s return.
    dialog.show();
    const int result = script(dialog);
    dialog.setResult(result);
    dialog.hide();
    return result;
}

std::optional<ScriptedInteraction::Answer> ScriptedInteraction::next(const Shown &shown)
{
    // Unlike take(), no type is checked here; the caller inspects the variant.
    m_log.append(shown);
    if (m_answers.empty()) {
        QTest::qFail(
            qPrintable(u"no answer queued for "_s + shown.kind + u" \""_s + shown.text + u'"'),
            __FILE__, __LINE__);
        return std::nullopt;
    }
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
}

void ScriptedInteraction::showModal(QWidget &window)
{
    WindowScript script;
    // Without a fitting script the window is never shown.
    if (!take(Shown{u"window"_s, window.windowTitle(), window.objectName(), 0}, &script))
        return;
    window.show();
    script(window);
    window.hide();
}

bool ScriptedInteraction::setUpPrinter(QPrinter &printer, QWidget *)
{
    const std::optional<Answer> a = next(Shown{u"print"_s, printer.docName(), QString(), 0});
    if (!a)
        return false;
    // Only a QString answer prints, to a PDF at that path; any other kind, such as
    // answerButton(Cancel), returns false and leaves the printer as it was.
    if (const QString *path = std::get_if<QString>(&*a)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*path);
        return true;
    }
    return false;
}
