/*
 * Reads and writes the program's persistent settings through one QSettings object that each
 * SettingsStore owns, kept either in the platform's native place or in a given INI file. Each
 * accessor opens its group, reads or writes its keys and closes the group again, so the calls may
 * come in any order. Every setter syncs and then reports success from the QSettings status.
 * Numbers are stored as strings and parsed back on reading, with a default wherever a value is
 * missing or does not parse.
 */
#include "core/platform/settings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

int readInt(const QSettings &s, const QString &name, int fallback)
{
    bool ok = false;
    // White space is trimmed and the value parsed in base 10, so " 42 " reads as 42. A missing key
    // gives an empty string, which fails to parse, so it gives fallback, as does "4x".
    const int v = s.value(name).toString().trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

} // namespace

SettingsStore::SettingsStore() : m_settings(std::make_unique<QSettings>(u"Vorne"_s, u"Morla"_s)) {}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{}

SettingsStore::~SettingsStore() = default;

StoredSettings SettingsStore::read() const
{
    // Each field starts at its default and is passed back as readInt's fallback, so a missing or
    // bad key leaves that default in place.
    StoredSettings v;
    m_settings->beginGroup(u"Project"_s);
    v.lastProject = m_settings->value(u"proj1"_s).toString();
    v.top = readInt(*m_settings, u"Mtop"_s, v.top);
    v.left = readInt(*m_settings, u"Mleft"_s, v.left);
    v.width = readInt(*m_settings, u"Mwidth"_s, v.width);
    v.height = readInt(*m_settings, u"Mheight"_s, v.height);
    m_settings->endGroup();
    return v;
}

qint64 SettingsStore::maxTextBytes() const
{
    constexpr int defaultMegabytes = 64;
    m_settings->beginGroup(u"Limits"_s);
    const int mb = readInt(*m_settings, u"MaxTextMB"_s, defaultMegabytes);
    m_settings->endGroup();
    // Zero or a negative value also falls back to 64. The cast to qint64 comes before the shift,
    // so large values do not overflow int. Shifting by 20 turns megabytes into bytes, e.g. 64 <<
    // 20 = 67108864.
    return qint64(mb > 0 ? mb : defaultMegabytes) << 20;
}

bool SettingsStore::write(const StoredSettings &v)
{
    m_settings->beginGroup(u"Project"_s);
    m_settings->setValue(u"proj1"_s, v.lastProject);
    m_settings->setValue(u"Mtop"_s, QString::number(v.top));
    m_settings->setValue(u"Mleft"_s, QString::number(v.left));
    m_settings->setValue(u"Mwidth"_s, QString::number(v.width));
    m_settings->setValue(u"Mheight"_s, QString::number(v.height));
    m_settings->endGroup();
    // sync writes now, so that status() tells whether this write failed.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

double SettingsStore::segmentAgreementPercent() const
{
    constexpr double fallback = 90.0;
    m_settings->beginGroup(u"Analysis"_s);
    bool ok = false;
    const double v = m_settings->value(u"SegmentAgreement"_s).toString().trimmed().toDouble(&ok);
    m_settings->endGroup();
    return ok && v > 0 && v <= 100 ? v : fallback;
}

bool SettingsStore::setSegmentAgreementPercent(double percent)
{
    m_settings->beginGroup(u"Analysis"_s);
    // Stored with up to 6 significant digits, e.g. 87.5 as "87.5". The range is checked only when
    // the value is read.
    m_settings->setValue(u"SegmentAgreement"_s, QString::number(percent, 'g', 6));
    m_settings->endGroup();
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString SettingsStore::exchangeUserName() const
{
    m_settings->beginGroup(u"Exchange"_s);
    const QString name = m_settings->value(u"UserName"_s).toString().trimmed();
    m_settings->endGroup();
    return name;
}

bool SettingsStore::setExchangeUserName(const QString &name)
{
    m_settings->beginGroup(u"Exchange"_s);
    // A name of blanks only removes the key, so exchangeUserName then returns empty. Any other
    // name is stored trimmed.
    if (name.trimmed().isEmpty())
        m_settings->remove(u"UserName"_s);
    else
        m_settings->setValue(u"UserName"_s, name.trimmed());
    m_settings->endGroup();
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
