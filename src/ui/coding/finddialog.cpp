/*
 * Builds a modeless find dialog in a grid: the text field with its label and Find Next on the top
 * row, the whole-word box and Cancel below, the match-case box at the bottom. Find Next is enabled
 * only while the field holds text, and pressing it emits findNext with the text and both boxes'
 * states; Cancel rejects the dialog.
 */
#include "ui/coding/finddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent), m_text(new QLineEdit(this)), m_case(new QCheckBox(u"Match &case"_s, this)),
      m_word(new QCheckBox(u"Match &whole word only"_s, this)),
      m_find(new QPushButton(u"&Find Next"_s, this))
{
    setObjectName(u"FindDialog1"_s);
    setWindowTitle(u"Find"_s);
    setModal(false);
    m_text->setObjectName(u"FindText"_s);
    m_case->setObjectName(u"MatchCase"_s);
    m_word->setObjectName(u"WholeWord"_s);
    m_find->setObjectName(u"FindNext"_s);
    // As default button, Find Next is pressed by Enter in the dialog.
    m_find->setDefault(true);
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"FindCancel"_s);

    auto *label = new QLabel(u"Fi&nd what:"_s, this);
    label->setBuddy(m_text);
    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_find, 0, 2);
    grid->addWidget(m_word, 1, 0, 1, 2);
    grid->addWidget(cancel, 1, 2);
    grid->addWidget(m_case, 2, 0, 1, 2);

    // The field starts empty, so the button starts disabled; the textChanged connection keeps the
    // two in step from then on.
    m_find->setEnabled(false);
    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_find->setEnabled(!t.isEmpty()); });
    connect(m_find, &QPushButton::clicked, this, [this] {
        // The check is repeated here so findNext never carries an empty text.
        if (!m_text->text().isEmpty())
            Q_EMIT findNext(m_text->text(), matchCase(), wholeWord());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

FindDialog::~FindDialog() = default;

QString FindDialog::findText() const
{
    return m_text->text();
}

void FindDialog::setFindText(const QString &text)
{
    m_text->setText(text);
}

bool FindDialog::matchCase() const
{
    return m_case->isChecked();
}

bool FindDialog::wholeWord() const
{
    return m_word->isChecked();
}
