/*
 * Builds the compare-coders dialog and reads the user's choices back; it compares nothing itself.
 * Its buttons only re-emit as the four request signals. A round runs one way: prepare() sets what
 * is offered, the getters read the choices once compareRequested fires, and showOutcome() reports
 * back. The second argument of showOutcome() alone decides whether copying and saving work.
 */
#include "ui/analysis/agreementdialog.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The node and text radio buttons are made without captions because theirs carry the node name and
// the text counts, which only prepare() knows.
AgreementDialog::AgreementDialog(QWidget *parent)
    : QDialog(parent), m_folder(new QLineEdit(this)),
      m_browse(new QPushButton(u"&Browse..."_s, this)),
      m_allCodes(new QRadioButton(u"&All codes"_s, this)), m_nodeCodes(new QRadioButton(this)),
      m_selectionTexts(new QRadioButton(this)), m_allTexts(new QRadioButton(this)),
      m_threshold(new QDoubleSpinBox(this)), m_outcome(new QLabel(this)),
      m_compare(new QPushButton(u"C&ompare"_s, this)),
      m_copy(new QPushButton(u"Copy as &table"_s, this)),
      m_save(new QPushButton(u"&Save as CSV..."_s, this)),
      m_close(new QPushButton(u"Close"_s, this))
{
    setObjectName(u"AgreementDialog"_s);
    setWindowTitle(u"Compare coders"_s);
    m_folder->setObjectName(u"OtherFolder"_s);
    m_folder->setMinimumWidth(320);
    m_browse->setObjectName(u"Browse"_s);
    m_allCodes->setObjectName(u"AllCodes"_s);
    m_nodeCodes->setObjectName(u"NodeCodes"_s);
    m_selectionTexts->setObjectName(u"SelectionTexts"_s);
    m_allTexts->setObjectName(u"AllTexts"_s);
    m_threshold->setObjectName(u"Threshold"_s);
    // The threshold is a percentage from 0.1 to 100 with one decimal; the spin box clamps a value
    // passed to prepare() that lies outside that range.
    m_threshold->setRange(0.1, 100.0);
    m_threshold->setDecimals(1);
    m_threshold->setSuffix(u" %"_s);
    m_outcome->setObjectName(u"Outcome"_s);
    m_outcome->setWordWrap(true);
    m_compare->setObjectName(u"Compare"_s);
    // As the default button, Compare is also triggered by Enter in the folder box.
    m_compare->setDefault(true);
    m_copy->setObjectName(u"CopyTable"_s);
    m_save->setObjectName(u"SaveCsv"_s);
    m_close->setObjectName(u"Close"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(u"The other coder's copy of the project (its project folder):"_s, this));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    layout->addLayout(folderRow);

    auto *codes = new QGroupBox(u"Codes"_s, this);
    auto *codesLayout = new QVBoxLayout(codes);
    codesLayout->addWidget(m_allCodes);
    codesLayout->addWidget(m_nodeCodes);
    layout->addWidget(codes);

    auto *texts = new QGroupBox(u"Texts"_s, this);
    auto *textsLayout = new QVBoxLayout(texts);
    textsLayout->addWidget(m_selectionTexts);
    textsLayout->addWidget(m_allTexts);
    layout->addWidget(texts);

    auto *segments = new QHBoxLayout;
    segments->addWidget(
        new QLabel(u"A segment is agreed when the other coder covers at least"_s, this));
    segments->addWidget(m_threshold);
    segments->addWidget(new QLabel(u"of it."_s, this));
    segments->addStretch(1);
    layout->addLayout(segments);
    layout->addWidget(m_outcome);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_compare);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &AgreementDialog::browseRequested);
    connect(m_compare, &QPushButton::clicked, this, &AgreementDialog::compareRequested);
    connect(m_copy, &QPushButton::clicked, this, &AgreementDialog::copyRequested);
    connect(m_save, &QPushButton::clicked, this, &AgreementDialog::saveRequested);
    // Close accepts the dialog rather than rejecting it; Escape still rejects it through QDialog.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // No comparison has run yet, so the outcome label starts hidden and copy and save start
    // disabled.
    showOutcome(QString(), false);
}

AgreementDialog::~AgreementDialog() = default;

void AgreementDialog::prepare(const QString &nodeName, int activeTexts, int allTexts,
                              double threshold)
{
    // Without a node name the node option is disabled and All codes is checked. nodeCodesOnly()
    // also tests the enabled state, so a check left from an earlier round cannot select node
    // codes.
    m_nodeCodes->setEnabled(!nodeName.isEmpty());
    m_nodeCodes->setText(nodeName.isEmpty()
                             ? u"The codes of the node selected in the tree (select a code first)"_s
                             : u"\"%1\" and the codes below it"_s.arg(nodeName));
    (nodeName.isEmpty() ? m_allCodes : m_nodeCodes)->setChecked(true);
    m_selectionTexts->setText(
        u"The texts of the selection: %1 active of %2"_s.arg(activeTexts).arg(allTexts));
    m_allTexts->setText(u"All %1 texts, passive ones too"_s.arg(allTexts));
    // Each prepare() puts the texts back to the selection and clears the previous outcome, so
    // figures from an earlier run cannot be copied or saved in a new round.
    m_selectionTexts->setChecked(true);
    m_threshold->setValue(threshold);
    showOutcome(QString(), false);
}

void AgreementDialog::showOutcome(const QString &text, bool figures)
{
    m_outcome->setText(text);
    // An empty text hides the label, so the dialog keeps no blank gap.
    m_outcome->setVisible(!text.isEmpty());
    m_copy->setEnabled(figures);
    m_save->setEnabled(figures);
}

QString AgreementDialog::otherFolder() const
{
    // Surrounding blanks are removed, so a box holding only spaces gives an empty folder.
    return m_folder->text().trimmed();
}

bool AgreementDialog::nodeCodesOnly() const
{
    return m_nodeCodes->isEnabled() && m_nodeCodes->isChecked();
}

bool AgreementDialog::allTexts() const
{
    return m_allTexts->isChecked();
}

double AgreementDialog::threshold() const
{
    return m_threshold->value();
}
