// The Windows programs carry their icon, "ICON0", and a version record that
// Explorer shows.
#include <QTest>

#include <windows.h>

#include <vector>

namespace {

struct Module {
    explicit Module(const char *path) : h(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module()
    {
        if (h)
            FreeLibrary(h);
    }
    HMODULE h;
};

QString versionString(const char *path, const wchar_t *name)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> data(size);
    if (!size || !GetFileVersionInfoA(path, 0, size, data.data()))
        return {};
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return {};
    return QString::fromWCharArray(value);
}

} // namespace

class ResourcesWinTest : public QObject
{
    Q_OBJECT

private slots:
    void programsCarryTheirIconAndVersion_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("korvane") << QByteArray(KORVANE_EXE) << "korvane.exe";
        QTest::newRow("korvane-board") << QByteArray(KORVANE_BOARD_EXE) << "korvane-board.exe";
    }
    void programsCarryTheirIconAndVersion()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, name);
        const Module module(path.constData());
        QVERIFY(module.h);
        QVERIFY(FindResourceA(module.h, "ICON0", MAKEINTRESOURCEA(14))); // RT_GROUP_ICON
        const HICON icon = static_cast<HICON>(
            LoadImageA(module.h, "ICON0", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        QVERIFY(icon);
        ICONINFO info{};
        QVERIFY(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        QVERIFY(bitmap.bmWidth > 0);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);

        QCOMPARE(versionString(path.constData(), L"OriginalFilename"), name);
        QCOMPARE(versionString(path.constData(), L"ProductVersion"), QStringLiteral(KORVANE_VERSION));
        QVERIFY(!versionString(path.constData(), L"FileDescription").isEmpty());
    }
};

QTEST_MAIN(ResourcesWinTest)
#include "tst_resources_win.moc"
