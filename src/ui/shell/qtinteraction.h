#pragma once

#include "ui/shell/interaction.h"

class MessageWindow;

// The program's side of the interaction seam: the real message boxes, choosers and dialogs.
class QtInteraction final : public Interaction
{
public:
    QtInteraction() = default;
    // Timed messages show in the temporary message window once the main window made it.
    void setMessageWindow(MessageWindow *w) { m_messageWindow = w; }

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
    MessageWindow *m_messageWindow = nullptr;
};
