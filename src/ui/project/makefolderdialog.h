#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Make directory": asks for the name of a new subfolder; the caller makes it.
class MakeFolderDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MakeFolderDialog)

public:
    explicit MakeFolderDialog(QWidget *parent = nullptr);
    ~MakeFolderDialog() override;

    QString name() const;
    QLineEdit *nameBox() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_name;
    QPushButton *m_cancel;
    QPushButton *m_ok;
};
