#pragma once

#include <QDialog>

class QLineEdit;

// "Calculate Coincidence Coefficient": shows the names of the two nodes picked in the main
// window's tree for the coincidence report. It has no buttons; it goes when the second node is
// picked, or through its close box. Shown without being modal, so that the tree stays usable.
class CoincidenceDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoincidenceDialog)

public:
    explicit CoincidenceDialog(QWidget *parent = nullptr);
    ~CoincidenceDialog() override;

    QLineEdit *firstEdit() const { return m_first; }
    QLineEdit *secondEdit() const { return m_second; }

    // Empties both boxes and shows the dialog with its top 150 pixels above the main window's
    // (at 0 when that is not below the screen's top) and its left 250 pixels right of it.
    void showBeside(const QWidget *mainWindow);

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
};
