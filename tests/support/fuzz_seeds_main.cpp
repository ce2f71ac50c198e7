// kx-fuzz-seeds: writes the fuzz targets' sample seeds from the builders the tests and the
// benchmarks use, as the library writes its member files and the service answers:
//   kx-fuzz-seeds <the repository's fuzz/corpus folder>
// The seeds of odd and damaged inputs are written by hand and stay as they are. Runs in a host
// bundle of its own, whose keys scramble the member files it reads back.

#include "CAccountSamples.h"
#include "CFileScrambler.h"
#include "CHostBundle.h"
#include "CMemberSamples.h"
#include "CParseMemberInfo.h"
#include "CTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray Answer(const QJsonArray &data)
{
    const QJsonObject answer {{"code", 200}, {"msg", "success"}, {"data", data}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// The payload of the member files the library writes for the samples, empty when one failed.
struct STMemberFiles
{
    QByteArray member;
    QByteArray offers;
};

STMemberFiles WrittenMemberFiles(const QString &folder)
{
    const QString dataFile = folder + "/data.xml";
    const QString offersFile = folder + "/non_token_data.json";
    CParseMemberInfo::SetDataFilePath(dataFile, offersFile);
    const STMemberInfo member = CMemberSamples::FullMember();
    NonTokenCache offers;
    offers.license = member.license;
    STMemberFiles files;
    if (CParseMemberInfo::WirteAccountInfo(member) && CParseMemberInfo::WirteBaseInfo(member)
        && CParseMemberInfo::WirtePermissionInfo(member.permission)
        && CParseMemberInfo::WirteNonTokenInfo(offers)) {
        CFileScrambler::ReadFile(dataFile, files.member);
        CFileScrambler::ReadFile(offersFile, files.offers);
    }
    CParseMemberInfo::RemoveMemberData();
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    // No session bus: the sample's password value and token stay in memory, out of any keyring.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kx-fuzz-seeds-no-bus");
    // A fixed hash seed keeps the attribute order, and so the seeds, the same from run to run.
    qputenv("QT_HASH_SEED", "0");
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx-fuzz-seeds <fuzz/corpus folder>\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    if (!corpus.exists() || !folder.isValid()) {
        std::fprintf(stderr, "no corpus folder or no temporary folder\n");
        return 1;
    }
    CHostBundle::Init();
    const STMemberFiles files = WrittenMemberFiles(folder.path());
    const STCatalog catalog = CAccountSamples::Catalog();
    const std::pair<const char *, QByteArray> seeds[] = {
        {"fuzz_member_data_file/full", files.member},
        {"fuzz_offers_file/offers", files.offers},
        {"fuzz_permission_answer/benefits", Answer(CAccountSamples::Benefits())},
        {"fuzz_license_answer/offers", Answer(catalog.offers)},
    };
    for (const auto &seed : seeds) {
        if (seed.second.isEmpty()
            || !CTestFiles::WriteAll(corpus.filePath(seed.first), seed.second)) {
            std::fprintf(stderr, "seed not written: %s\n", seed.first);
            return 1;
        }
    }
    return 0;
}
