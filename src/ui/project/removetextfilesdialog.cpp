/*
 * Lists the project's text files, with each node's identifier stored on its item, and passes
 * identifiers to the Remover. The callback does the actual removal, so the dialog never touches
 * the project itself. The button path walks every selected row and then accepts. The double-click
 * path also drops that one row and keeps the dialog open.
 */
#include "ui/project/removetextfilesdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each entry carries its node's identifier, so that entries of equal paths stay apart.
constexpr int IdRole = Qt::UserRole;

} // namespace

RemoveTextFilesDialog::RemoveTextFilesDialog(const QList<QPair<QString, qint32>> &files,
                                             Remover remove, const QFont &listFont, QWidget *parent)
    : QDialog(parent), m_removeFile(std::move(remove)), m_list(new QListWidget(this)),
      m_remove(new QPushButton(u"&Remove "_s, this)), m_done(new QPushButton(u"&Done"_s, this))
{
    setObjectName(u"RemoveTextFilesDialog"_s);
    setWindowTitle(u"Remove file from project"_s);

    auto *panel = new QLabel(u"Select files "_s, this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setMargin(4);
    m_list->setObjectName(u"FileList"_s);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFont(listFont);
    m_list->setMinimumSize(440, 260);
    for (const auto &[path, id] : files) {
        auto *item = new QListWidgetItem(path, m_list);
        item->setData(IdRole, id);
    }
    m_remove->setObjectName(u"Remove"_s);
    // Remove never becomes the default on focus, so Return goes to "&Done".
    m_remove->setAutoDefault(false);
    m_done->setObjectName(u"Done"_s);
    m_done->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_remove);
    buttons->addWidget(m_done);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_remove, &QPushButton::clicked, this, &RemoveTextFilesDialog::removeHighlighted);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &RemoveTextFilesDialog::removeOne);
}

RemoveTextFilesDialog::~RemoveTextFilesDialog() = default;

void RemoveTextFilesDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Below the main window's title and menu, flush with its right edge.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect frame = main->frameGeometry();
        // client is the main window's height, or its central widget's height when it is a
        // QMainWindow with one. For example, with the frame top at 100, frame height 600 and
        // client 520, the dialog's top lands at 180. Its right edge meets frame.right().
        int client = main->height();
        if (auto *mw = qobject_cast<QMainWindow *>(main); mw && mw->centralWidget())
            client = mw->centralWidget()->height();
        move(frame.right() + 1 - frameGeometry().width(), frame.top() + frame.height() - client);
    }
}

void RemoveTextFilesDialog::removeHighlighted()
{
    // Rows stay in place during the scan, so every index remains valid across callback calls; the
    // list is not pruned because the dialog closes right after.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected())
            m_removeFile(m_list->item(row)->data(IdRole).toInt());
    }
    accept();
}

void RemoveTextFilesDialog::removeOne(QListWidgetItem *item)
{
    if (!item)
        return;
    m_removeFile(item->data(IdRole).toInt());
    // takeItem hands ownership of the row to the caller, which is why it is deleted here.
    delete m_list->takeItem(m_list->row(item));
}
