/*
 * Builds the fixed-size about box: a drawn picture above a framed panel with the program title in
 * a larger bold font and a version line. picture() paints that image by hand, grey text lines with
 * short coloured bars beside them and a small tree of three coloured nodes. It needs no image file
 * and can be called without a dialog.
 */
#include "ui/shell/aboutdialog.h"

#include "core/platform/programtitle.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The window flags give a title bar, a system menu and a close button; the last flag asks Windows
// for a fixed-size frame.
AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"AboutDialog"_s);
    setWindowTitle(u"About Morla"_s);
    setProperty("helpContext", 1050);

    auto *image = new QLabel(this);
    image->setPixmap(picture());
    image->setAlignment(Qt::AlignCenter);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *name = new QLabel(programTitle(), panel);
    QFont big = name->font();
    // The title font is the label's default enlarged by half: 9 points becomes 13.5.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    name->setFont(big);
    auto *version = new QLabel(u"Version  9.0226"_s, panel);
    auto *pl = new QVBoxLayout(panel);
    pl->addWidget(name, 0, Qt::AlignCenter);
    pl->addWidget(version, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(panel);
    // Called after the layout is complete, so the fixed size is the size the contents ask for.
    setFixedSize(sizeHint());
}

AboutDialog::~AboutDialog() = default;

// A tree of codes over lines of text: what the program does, drawn.
QPixmap AboutDialog::picture()
{
    QPixmap pm(240, 120);
    pm.fill(QColor(250, 250, 246));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // lines of text, some coded
    const QColor codes[] = {QColor(0, 128, 128), QColor(128, 0, 128), QColor(200, 120, 0)};
    // Eight grey lines, 12 pixels apart from y 14 to 98. Their widths vary as 100 minus (i*17) mod
    // 40: 100, 83, 66 and 89 for the first four.
    for (int i = 0; i < 8; ++i) {
        const int y = 14 + i * 12;
        p.fillRect(QRect(120, y, 100 - (i * 17) % 40, 4), QColor(170, 170, 170));
        // Three columns of coloured bars at x 112, 106 and 100 mark rows 1 to 5, rows 3 to 6, and
        // rows 2 and 7.
        if (i >= 1 && i <= 5)
            p.fillRect(QRect(112, y - 2, 3, 9), codes[0]);
        if (i >= 3 && i <= 6)
            p.fillRect(QRect(106, y - 2, 3, 9), codes[1]);
        if (i == 2 || i == 7)
            p.fillRect(QRect(100, y - 2, 3, 9), codes[2]);
    }
    // the code tree
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    const QPoint root(22, 20);
    const QPoint kids[] = {QPoint(50, 45), QPoint(50, 75), QPoint(50, 100)};
    // Each branch runs down from the root to the child's height and then across, stopping 6 pixels
    // short of the child's centre, which is the child's radius.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(root.x(), root.y(), root.x(), kids[i].y());
        p.drawLine(root.x(), kids[i].y(), kids[i].x() - 6, kids[i].y());
    }
    // The circles are drawn after the lines so that they cover the line ends. Each child takes the
    // colour of one bar column.
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(root, 6, 6);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(codes[i]);
        p.drawEllipse(kids[i], 6, 6);
    }
    return pm;
}
