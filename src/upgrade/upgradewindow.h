#pragma once

#include <QWidget>

#include <functional>

class FolderList;
class PlacesSelector;
class QCheckBox;
class QGroupBox;
class QPushButton;

// The upgrade tool's window, "Upgrade Morla": the user shows the folder that holds the new
// files, the "Upgrade" group offers the program file and the help file found there, and
// "&Upgrade" copies the checked ones into the install folder, keeping backups. The window stays
// through the two refusals ("Nothing to do", "Do not copy files to itself") and closes after
// an upgrade attempt, whatever its outcome.
class UpgradeWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpgradeWindow)

public:
    // Shows a message with one OK button.
    using MessageSink = std::function<void(const QString &text, const QString &caption)>;

    // installFolder is the folder the tool's own program file is in: where the files go.
    explicit UpgradeWindow(const QString &installFolder, QWidget *parent = nullptr);
    ~UpgradeWindow() override;

    // Replaces the message boxes (tests log the messages instead).
    void setMessageSink(MessageSink sink) { m_message = std::move(sink); }

    PlacesSelector *places() const { return m_places; }
    FolderList *folderList() const { return m_folders; }
    QGroupBox *upgradeGroup() const { return m_group; }
    QCheckBox *programBox() const { return m_program; }
    QCheckBox *helpBox() const { return m_help; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *upgradeButton() const { return m_upgrade; }

private:
    void folderShown(const QString &folder);
    void upgrade();

    QString m_installFolder;
    PlacesSelector *m_places;
    FolderList *m_folders;
    QGroupBox *m_group;
    QCheckBox *m_program;
    QCheckBox *m_help;
    QPushButton *m_cancel;
    QPushButton *m_upgrade;
    MessageSink m_message;
};
