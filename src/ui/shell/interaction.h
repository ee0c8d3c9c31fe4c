#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// Every modal exchange with the user goes through this seam: message boxes and questions,
// timed notices, the file, colour and font choosers, and the program's own modal dialogs.
// The program runs on QtInteraction, which shows the real dialogs; tests run on a scripted
// implementation that answers from a queue and logs every text shown.
class Interaction
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    // Buttons of a message box; message() returns the one pressed (Cancel when closed).
    // OpenReadOnly is the "Open read-only" offered for a project another program holds.
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, OpenReadOnly = 0x10 };

    Interaction() = default;
    virtual ~Interaction();
    Interaction(const Interaction &) = delete;
    Interaction &operator=(const Interaction &) = delete;

    virtual int message(const QString &text, const QString &caption, Icon icon, int buttons,
                        QWidget *parent = nullptr) = 0;
    // A notice that closes by itself after the given number of seconds.
    virtual void timedMessage(const QString &text, int seconds) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial, QWidget *parent = nullptr) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial, QWidget *parent = nullptr) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter, QWidget *parent = nullptr) = 0;
    virtual QString saveFileName(const QString &caption, const QString &proposed,
                                 const QString &filter, QWidget *parent = nullptr) = 0;
    // Runs one of the program's own modal dialogs; returns QDialog::Accepted or Rejected.
    virtual int exec(QDialog &dialog) = 0;
    // Shows a window of the program (the text editor) modally; returns when it is hidden.
    virtual void showModal(QWidget &window) = 0;
    // The print dialog: false when the user cancels; otherwise the printer is set up.
    virtual bool setUpPrinter(QPrinter &printer, QWidget *parent = nullptr) = 0;

    // One OK button, the given caption, no icon (the program's usual failure report).
    void inform(const QString &text, const QString &caption, QWidget *parent = nullptr);
    // Yes and No; true for Yes.
    bool askYesNo(const QString &text, const QString &caption, QWidget *parent = nullptr);
};
