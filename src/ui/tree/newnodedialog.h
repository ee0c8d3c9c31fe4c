#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

// "Specify new node": the name of a node about to be added (proposed as "Id" and the identifier
// it will get, selected so that typing replaces it) and whether to choose a colour for it; the
// panel shows the colour it gets otherwise.
class NewNodeDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewNodeDialog)

public:
    NewNodeDialog(const QString &proposedName, const QColor &oldColor, QWidget *parent = nullptr);
    ~NewNodeDialog() override;

    QString name() const;
    bool changeColor() const;

    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *changeColorBox() const { return m_changeColor; }
    QFrame *colorPanel() const { return m_panel; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Puts a node dialog just below the main window's title bar and menu, its right edge on
    // the main window's right edge, where it covers little of the tree.
    static void placeBelowMenu(QDialog &dialog, const QWidget &mainWindow);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLineEdit *m_name;
    QCheckBox *m_changeColor;
    QFrame *m_panel;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
