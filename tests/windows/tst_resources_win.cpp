// The Windows programs carry their icon, "ICON0", and a version record that
// Explorer shows.
#include <QTest>

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Owns the module handle for one scope, so a test that returns early from a failed check still
// unloads the file.
struct Module {
    // Loaded as a data file, the program is mapped without running any of its code, yet resource
    // calls work on the handle. A failed load leaves h null, which the caller has to check.
    explicit Module(const char *path)
        : h(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE))
    { }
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
    // A size of 0 means there is no version record to read, and it ends here as an empty string,
    // as does every later failure.
    if (!size || !GetFileVersionInfoA(path, 0, size, data.data()))
        return {};
    // Only strings stored under this one language and code page block are found.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return {};
    // The value points into data, so it has to be copied out before the buffer goes.
    return QString::fromWCharArray(value);
}

// The sizes in the icon group NAME, as its directory lists them (0 is 256).
QList<int> iconSizes(HMODULE module, const char *name)
{
#pragma pack(push, 2)
    // Packed to two bytes an entry takes 14 bytes, as in the resource; default alignment would pad
    // it to 16 and every entry after the first would be misread.
    struct Entry {
        BYTE width, height, colours, reserved;
        WORD planes, bits;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
    const auto *data = found ? static_cast<const BYTE *>(LockResource(LoadResource(module, found))) : nullptr;
    if (!data || SizeofResource(module, found) < 6)
        return {};
    WORD count = 0;
    memcpy(&count, data + 4, sizeof count);
    QList<int> sizes;
    // The count is checked against the real size of the resource: seven entries need 6 + 7 * 14 =
    // 104 bytes, and entries beyond the end are not read.
    for (WORD i = 0; i < count && 6 + (i + 1) * sizeof(Entry) <= SizeofResource(module, found); ++i) {
        Entry entry;
        memcpy(&entry, data + 6 + i * sizeof(Entry), sizeof entry);
        sizes << (entry.width ? entry.width : 256);
    }
    return sizes;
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
        // The order counts as well as the sizes, and a missing group gives an empty list, which
        // fails here.
        QCOMPARE(iconSizes(module.h, "ICON0"), (QList<int> {16, 24, 32, 48, 64, 128, 256}));
        const HICON icon = static_cast<HICON>(LoadImageA(module.h, "ICON0", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        QVERIFY(icon);
        ICONINFO info {};
        QVERIFY(GetIconInfo(icon, &info));
        BITMAP bitmap {};
        // A black-and-white icon has no colour bitmap, so its mask is measured instead.
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        QVERIFY(bitmap.bmWidth > 0);
        // GetIconInfo makes new bitmaps that belong to the caller, so both are deleted apart from
        // the icon.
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
