#include "institution/InstitutionFile.h"

#include <windows.h>

#include "win/ScopedOwner.h"

namespace {

struct CFindTraits : CPointerTraits<void> {
    static bool Held(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};

bool EndsWithExtension(const std::wstring& name)
{
    // FindFirstFile's "*.eap-config" also matches short-name aliases and
    // longer extensions ("x.eap-config-old"): the name itself is checked.
    const std::wstring extension = L".eap-config";
    return name.size() > extension.size() &&
           CompareStringOrdinal(name.c_str() + name.size() - extension.size(), -1, extension.c_str(), -1, TRUE) ==
               CSTR_EQUAL;
}

}  // namespace

std::wstring ImportedInstitutionPath(const std::wstring& dataFolder)
{
    return dataFolder + L"\\imported.eap-config";
}

bool IsInstitutionFileName(const std::wstring& path)
{
    return EndsWithExtension(path);
}

std::wstring FindInstitutionFile(const std::wstring& folder)
{
    if (folder.empty()) return std::wstring();
    WIN32_FIND_DATAW data = {};
    CScopedOwner<CFindTraits> find(FindFirstFileW((folder + L"\\*.eap-config").c_str(), &data));
    if (!find) return std::wstring();
    std::wstring first;
    do {
        const std::wstring name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !EndsWithExtension(name)) continue;
        if (first.empty() || CompareStringOrdinal(name.c_str(), -1, first.c_str(), -1, TRUE) == CSTR_LESS_THAN)
            first = name;
    } while (FindNextFileW(find.Get(), &data));
    return first.empty() ? std::wstring() : folder + L"\\" + first;
}

std::wstring InstitutionFileInUse(const std::wstring& dataFolder, const std::wstring& programFolder)
{
    const std::wstring imported = ImportedInstitutionPath(dataFolder);
    const DWORD attributes = ::GetFileAttributesW(imported.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return imported;
    return FindInstitutionFile(programFolder);
}
