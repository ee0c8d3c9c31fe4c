#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QSettings;

// The values kept between runs: the last project and the main window's geometry. They live in
// QSettings under organisation "Vorne", application "Morla", group "Project", every value stored
// as a string; a value that is missing or not a decimal number reads as its default.
struct StoredSettings
{
    QString lastProject; // "proj1"
    int top = 100;       // "Mtop"
    int left = 200;      // "Mleft"
    int width = 500;     // "Mwidth"
    int height = 350;    // "Mheight"
};

class SettingsStore final
{
public:
    // The user's settings (QSettings' native place for Vorne/Morla).
    SettingsStore();
    // Settings in an INI file of its own, for tests and for the batch front end's --settings.
    explicit SettingsStore(const QString &iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    StoredSettings read() const;
    // The largest text file the program reads, in bytes: the value "MaxTextMB" of the group
    // "Limits" (megabytes, set by hand; never written by the program), else 64 MB.
    qint64 maxTextBytes() const;
    // False when the settings could not be stored (the previous values then stay).
    bool write(const StoredSettings &values);
    // The share of a segment, in percent, that the other coder's codings must cover for the
    // segment to count as agreed when two coders are compared: the value "SegmentAgreement" of
    // the group "Analysis" (above 0 and at most 100), else 90.
    double segmentAgreementPercent() const;
    bool setSegmentAgreementPercent(double percent);
    // The name written as the user into exchange files: the value "UserName" of the group
    // "Exchange", as the user set it in Options; empty when none was set.
    QString exchangeUserName() const;
    bool setExchangeUserName(const QString &name);

private:
    std::unique_ptr<QSettings> m_settings;
};
