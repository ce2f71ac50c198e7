// Save and load of a member with 500 benefits through the member data file, against a plain
// QDomDocument parse and serialisation of the same XML.

#include "BenchConditions.h"
#include "BenchSampling.h"
#include "CBenchReport.h"
#include "CCredentialStore.h"
#include "CFileScrambler.h"
#include "CMemberSamples.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <cstdio>

namespace {

constexpr int kBenefits = 500;
constexpr int kRounds = 31;
constexpr int kWarmUp = 5;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetMs = 10;

const QString kProbeService = QStringLiteral("KXMember bench probe");

bool Save(const STMemberInfo &member)
{
    return CParseMemberInfo::WirteAccountInfo(member) && CParseMemberInfo::WirteBaseInfo(member)
        && CParseMemberInfo::WirtePermissionInfo(member.permission);
}

bool LoadsBack(const STMemberInfo &member)
{
    STMemberInfo loaded;
    return CParseMemberInfo::ReadHasTokenInfo(loaded) && loaded.permission == member.permission
        && loaded.email == member.email && loaded.token == member.token
        && loaded.member_name == member.member_name;
}

// The XML as the file holds it once unscrambled.
QByteArray SavedXml()
{
    QByteArray xml;
    CFileScrambler::ReadFile(CPathConfig::GetInfoPath(), xml);
    return xml;
}

void ParseAndSerialise(const QByteArray &xml)
{
    QDomDocument document;
    document.setContent(xml, false);
    const QByteArray written = document.toByteArray(1);
    if (written.size() != xml.size())
        std::fprintf(stderr, "serialised XML differs in size: %d, read %d\n", written.size(),
                     xml.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());

    const QString storeCondition = CredentialStoreCondition();
    const STMemberInfo member = CMemberSamples::MemberWithBenefits(kBenefits);
    if (!Save(member) || !LoadsBack(member)) {
        std::fprintf(stderr, "the member did not save and load back whole\n");
        return 1;
    }
    const QByteArray xml = SavedXml();

    QVector<double> saveMs;
    QVector<double> loadMs;
    const STSideBySide samples = SampleSideBySide(
        kRounds, kWarmUp,
        [&] {
            saveMs.append(TimeMs([&] { Save(member); }));
            loadMs.append(TimeMs([] {
                STMemberInfo loaded;
                CParseMemberInfo::ReadHasTokenInfo(loaded);
            }));
            return saveMs.last() + loadMs.last();
        },
        [&] { return TimeMs([&] { ParseAndSerialise(xml); }); });
    const QVector<double> storeMs = Sample(kRounds, kWarmUp, [] {
        return TimeMs([] {
            CCredentialStore::Set(kProbeService, "store", "value");
            CCredentialStore::Get(kProbeService, "store");
        });
    });
    CCredentialStore::Remove(kProbeService, "store");
    CParseMemberInfo::RemoveMemberData();

    CBenchReport report(
        QString("Member data file: save and load of a member with %1 benefits").arg(kBenefits),
        {storeCondition, QString("member data XML: %1 bytes").arg(xml.size())});
    report.Series("CParseMemberInfo save + load", samples.subject);
    report.Series("  of which save (account, profile, benefits)", saveMs.mid(kWarmUp));
    report.Series("  of which load (ReadHasTokenInfo)", loadMs.mid(kWarmUp));
    report.Series("  its credential store Set + Get, timed alone", storeMs);
    report.Series("QDomDocument parse + serialise", samples.reference);
    report.RatioAtMost("save + load / QDomDocument",
                       Median(samples.subject) / Median(samples.reference), kTargetRatio);
    report.Below("save + load", Median(samples.subject), "ms", kTargetMs);
    return 0;
}
