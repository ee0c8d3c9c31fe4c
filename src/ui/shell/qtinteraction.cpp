#include "ui/shell/qtinteraction.h"

#include "ui/shell/messagewindow.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

static QWidget *dialogParent(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

int QtInteraction::message(const QString &text, const QString &caption, Icon icon, int buttons,
                           QWidget *parent)
{
    QMessageBox box(dialogParent(parent));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QMessageBox::StandardButtons std;
    if (buttons & Ok)
        std |= QMessageBox::Ok;
    if (buttons & Cancel)
        std |= QMessageBox::Cancel;
    if (buttons & Yes)
        std |= QMessageBox::Yes;
    if (buttons & No)
        std |= QMessageBox::No;
    box.setStandardButtons(std);
    QAbstractButton *readOnly = nullptr;
    if (buttons & OpenReadOnly)
        readOnly = box.addButton(QStringLiteral("Open read-only"), QMessageBox::AcceptRole);
    box.exec();
    if (readOnly && box.clickedButton() == readOnly)
        return OpenReadOnly;
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return (buttons & Ok) && !(buttons & Cancel) ? Ok : Cancel;
    }
}

void QtInteraction::timedMessage(const QString &text, int seconds)
{
    if (m_messageWindow)
        m_messageWindow->showTimedMessage(text, seconds);
}

std::optional<QColor> QtInteraction::chooseColor(const QColor &initial, QWidget *parent)
{
    const QColor c = QColorDialog::getColor(initial, dialogParent(parent));
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtInteraction::chooseFont(const QFont &initial, QWidget *parent)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, dialogParent(parent));
    if (!ok)
        return std::nullopt;
    return f;
}

QString QtInteraction::openFileName(const QString &caption, const QString &folder,
                                    const QString &filter, QWidget *parent)
{
    return QFileDialog::getOpenFileName(dialogParent(parent), caption, folder, filter);
}

QString QtInteraction::saveFileName(const QString &caption, const QString &proposed,
                                    const QString &filter, QWidget *parent)
{
    return QFileDialog::getSaveFileName(dialogParent(parent), caption, proposed, filter);
}

int QtInteraction::exec(QDialog &dialog)
{
    return dialog.exec();
}

namespace {

// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher final : public QObject
{
public:
    HideWatcher(QWidget &w, QEventLoop &loop) : QObject(&w), m_loop(loop)
    {
        w.installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

} // namespace

void QtInteraction::showModal(QWidget &window)
{
    const Qt::WindowModality before = window.windowModality();
    const bool wasVisible = window.isVisible();
    if (wasVisible)
        window.hide(); // modality changes only while hidden
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto *watcher = new HideWatcher(window, loop);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    window.raise();
    window.activateWindow();
    loop.exec(QEventLoop::DialogExec);
    delete watcher;
    window.setWindowModality(before);
}

bool QtInteraction::setUpPrinter(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, dialogParent(parent));
    return dialog.exec() == QDialog::Accepted;
}
