#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Rename node": shows the node's present name and takes the new one (empty: no change).
class RenameNodeDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenameNodeDialog)

public:
    explicit RenameNodeDialog(const QString &presentName, QWidget *parent = nullptr);
    ~RenameNodeDialog() override;

    QString newName() const;

    QLabel *presentName() const { return m_present; }
    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_present;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
