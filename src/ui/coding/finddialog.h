#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The coding window's find dialog: a text to find, "Match case" and "Match whole word only",
// searching forward only. It stays open while the user finds again and again; each "Find Next"
// asks the window to search.
class FindDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindDialog)

public:
    explicit FindDialog(QWidget *parent = nullptr);
    ~FindDialog() override;

    QString findText() const;
    void setFindText(const QString &text);
    bool matchCase() const;
    bool wholeWord() const;
    QLineEdit *textEdit() const { return m_text; }
    QCheckBox *matchCaseBox() const { return m_case; }
    QCheckBox *wholeWordBox() const { return m_word; }
    QPushButton *findButton() const { return m_find; }

Q_SIGNALS:
    // Fired by "Find Next" (or Enter) with a text to find.
    void findNext(const QString &text, bool matchCase, bool wholeWord);

private:
    QLineEdit *m_text;
    QCheckBox *m_case;
    QCheckBox *m_word;
    QPushButton *m_find;
};
