#pragma once

#include <QDialog>

class QRadioButton;

// "Specify retrieval": after a node was picked, says whether the chain ends there or goes on
// with the next node by overlap or by plus. exec() gives okResult or cancelAllResult (closing
// the window counts as "Cancel all").
class SpecifyRetrievalDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpecifyRetrievalDialog)

public:
    static constexpr int okResult = 1;
    static constexpr int cancelAllResult = 2;

    explicit SpecifyRetrievalDialog(QWidget *parent = nullptr);

    // The chosen item: 0 end specification, 1 overlap, 2 plus (the chain's operator codes).
    int choice() const;
    void setChoice(int item);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QRadioButton *m_items[3];
};
