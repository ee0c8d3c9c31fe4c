#pragma once

#include <QDialog>

// The about box: a picture above a panel with the program's name and version.
class TAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAbout)

public:
    explicit TAbout(QWidget *parent = nullptr);
    ~TAbout() override;

    static QPixmap picture();
};
