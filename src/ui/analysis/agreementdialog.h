#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Compare coders": asks for the other coder's project folder, the codes (all, or those of the
// node selected in the tree and below it), the texts (those of the selection, or all) and the
// share of a segment the other coder must cover. "Compare" asks for a comparison and leaves the
// dialog open; once one is done, "Copy as table" and "Save as CSV..." take its figures.
class AgreementDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgreementDialog)

public:
    explicit AgreementDialog(QWidget *parent = nullptr);
    ~AgreementDialog() override;

    // What the dialog offers: the name of the node whose codes may be compared (empty: all
    // codes only), how many texts are active and how many there are, and the threshold.
    void prepare(const QString &nodeName, int activeTexts, int allTexts, double threshold);
    // Says what the last comparison did, and makes its figures available (or not).
    void showOutcome(const QString &text, bool figures);

    QString otherFolder() const;
    bool nodeCodesOnly() const;
    bool allTexts() const;
    double threshold() const;

    QLineEdit *folderEdit() const { return m_folder; }
    QPushButton *browseButton() const { return m_browse; }
    QRadioButton *allCodesButton() const { return m_allCodes; }
    QRadioButton *nodeCodesButton() const { return m_nodeCodes; }
    QRadioButton *selectionTextsButton() const { return m_selectionTexts; }
    QRadioButton *allTextsButton() const { return m_allTexts; }
    QDoubleSpinBox *thresholdBox() const { return m_threshold; }
    QPushButton *compareButton() const { return m_compare; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *outcomeLabel() const { return m_outcome; }

Q_SIGNALS:
    void browseRequested();
    void compareRequested();
    void copyRequested();
    void saveRequested();

private:
    QLineEdit *m_folder;
    QPushButton *m_browse;
    QRadioButton *m_allCodes;
    QRadioButton *m_nodeCodes;
    QRadioButton *m_selectionTexts;
    QRadioButton *m_allTexts;
    QDoubleSpinBox *m_threshold;
    QLabel *m_outcome;
    QPushButton *m_compare;
    QPushButton *m_copy;
    QPushButton *m_save;
    QPushButton *m_close;
};
