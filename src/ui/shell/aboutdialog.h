#pragma once

#include <QDialog>

// The about box: a picture above a panel with the program's name and version.
class AboutDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    static QPixmap picture();
};
