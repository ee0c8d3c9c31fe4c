#pragma once

#include <QComboBox>

// The places a folder list can start from, in place of a drive selector: the root folder, the
// home folder and the mounted volumes. Choosing one sends the folder list there; when the list
// moves, the selector shows the place that holds the folder.
class PlacesSelector final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlacesSelector)

public:
    explicit PlacesSelector(QWidget *parent = nullptr);
    ~PlacesSelector() override;

    // Shows the place whose path is the longest that holds folder (without firing placeChosen).
    void showFolder(const QString &folder);
    QString placePath(int index) const;

Q_SIGNALS:
    // Fired when the user chooses a place.
    void placeChosen(const QString &path);
};
