// The member data file with a member of 500 benefits, against a plain QDomDocument parse and
// serialisation of the same XML: save and load, and replacing the benefits or the profile of a
// file that already holds them. The reference syncs nothing, so the fdatasync share of the
// library's writes is measured apart and the ratios are also given without it.

#include "BenchConditions.h"
#include "BenchSampling.h"
#include "BenchSync.h"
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
constexpr int kRounds = 41;
constexpr int kWarmUp = 5;
constexpr double kSaveLoadRatio = 0.8;
// Must match the number of writing calls in Save: Compare subtracts this many syncs from the save
// + load figure, so a fourth write there needs a 4 here.
constexpr double kReplaceRatio = 1.0;
// The writes of a save: account, profile, benefits.
constexpr int kSaveWrites = 3;

const QString kProbeService = QStringLiteral("KXMember bench probe");

bool Save(const STMemberInfo &member)
{
    // The && chain stops at the first write that fails, so a true result means all three parts
    // were written.
    return CParseMemberInfo::WirteAccountInfo(member) && CParseMemberInfo::WirteBaseInfo(member)
        && CParseMemberInfo::WirtePermissionInfo(member.permission);
}

void Load()
{
    // A fresh record for each call, so the load never meets fields filled by an earlier one;
    // building and destroying it is part of the timed load.
    STMemberInfo loaded;
    CParseMemberInfo::ReadHasTokenInfo(loaded);
}

bool LoadsBack(const STMemberInfo &member)
{
    STMemberInfo loaded;
    // The benefits are compared as a whole, the account and profile only by email, token and name.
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
    // The false turns namespace processing off, so prefixed names stay plain tag names.
    document.setContent(xml, false);
    const QByteArray written = document.toByteArray(1);
    // A mismatch is only reported, not fatal: it tells the reader that the reference wrote a
    // different amount of XML than the file holds. The check is part of the timed reference.
    if (written.size() != xml.size())
        std::fprintf(stderr, "serialised XML differs in size: %d, read %d\n", written.size(),
                     xml.size());
}

// One figure: the library's step against the DOM reference, with and without its syncs.
void Compare(CBenchReport &report, const QString &what, const STSideBySide &samples, int writes,
             double syncMs, double target)
{
    // Medians keep a few slow rounds from moving the ratio. With a subject of 12 ms, a reference
    // of 10 ms, 3 writes and 2 ms per sync, the ratio is 1.2, and without the syncs (12 - 6) / 10
    // = 0.6.
    const double subject = Median(samples.subject);
    const double reference = Median(samples.reference);
    report.Series(what, samples.subject);
    report.Series("  QDomDocument parse + serialise, beside it", samples.reference);
    report.RatioAtMost(what + " / QDomDocument", subject / reference, target);
    report.Untargeted("  the same without its fdatasync", (subject - writes * syncMs) / reference,
                      "x");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The work path comes first, because the two data file paths handed over next are taken from
    // CPathConfig.
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());

    const QString storeCondition = CredentialStoreCondition();
    const STMemberInfo member = CMemberSamples::MemberWithBenefits(kBenefits);
    // Besides checking the round trip, this leaves a complete file behind: SavedXml reads it, and
    // the replace steps need benefits and profile already in place.
    if (!Save(member) || !LoadsBack(member)) {
        std::fprintf(stderr, "the member did not save and load back whole\n");
        return 1;
    }
    // Read once before any timing, so the reference works from memory and its figure holds no file
    // access or unscrambling.
    const QByteArray xml = SavedXml();
    QByteArray scrambled;
    CFileScrambler::Scramble(xml, scrambled);
    const auto reference = [&] { return TimeMs([&] { ParseAndSerialise(xml); }); };

    QVector<double> saveMs;
    QVector<double> loadMs;
    const STSideBySide saveLoad = SampleSideBySide(
        kRounds, kWarmUp,
        [&] {
            // Save and load are timed apart for their own series, and their sum is returned as the
            // subject's sample. Save runs first, so each load reads a file just written.
            saveMs.append(TimeMs([&] { Save(member); }));
            loadMs.append(TimeMs(Load));
            return saveMs.last() + loadMs.last();
        },
        reference);
    const STSideBySide benefits = SampleSideBySide(
        kRounds, kWarmUp,
        [&] { return TimeMs([&] { CParseMemberInfo::WirtePermissionInfo(member.permission); }); },
        reference);
    const STSideBySide profile = SampleSideBySide(
        kRounds, kWarmUp, [&] { return TimeMs([&] { CParseMemberInfo::WirteBaseInfo(member); }); },
        reference);
    const STSideBySide writes
        = SampleSyncedAndPlainWrites(CPathConfig::GetInfoPath(), scrambled, kRounds, kWarmUp);
    // The cost of one sync is the gap between the two medians: 3.5 ms synced and 0.5 ms plain give
    // 3 ms per write.
    const double syncMs = Median(writes.subject) - Median(writes.reference);
    const QVector<double> storeMs = Sample(kRounds, kWarmUp, [] {
        return TimeMs([] {
            CCredentialStore::Set(kProbeService, "store", "value");
            CCredentialStore::Get(kProbeService, "store");
        });
    });
    // Clean-up waits until the last sample, since the timed steps work on this entry and on the
    // member data.
    CCredentialStore::Remove(kProbeService, "store");
    CParseMemberInfo::RemoveMemberData();

    CBenchReport report(QString("Member data file: a member with %1 benefits").arg(kBenefits),
                        {storeCondition, QString("member data XML: %1 bytes").arg(xml.size())});
    Compare(report, "save + load", saveLoad, kSaveWrites, syncMs, kSaveLoadRatio);
    // The lambda appends on warm-up calls too, so the first 5 values are dropped to cover the same
    // rounds as the combined series.
    report.Series("  of which save (account, profile, benefits)", saveMs.mid(kWarmUp));
    report.Series("  of which load (ReadHasTokenInfo)", loadMs.mid(kWarmUp));
    Compare(report, "replace the benefits", benefits, 1, syncMs, kReplaceRatio);
    Compare(report, "replace the profile", profile, 1, syncMs, kReplaceRatio);
    report.Series("synced atomic write of the file", writes.subject);
    report.Series("plain write of the same bytes", writes.reference);
    report.Note("fdatasync share per write", syncMs, "ms");
    report.Series("credential store Set + Get, timed alone", storeMs);
    return 0;
}
