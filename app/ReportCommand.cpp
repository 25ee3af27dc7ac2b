#include "app/ReportCommand.h"

#include "app/ComApartment.h"
#include "app/InstitutionTexts.h"
#include "app/Texts.h"
#include "institution/InstitutionFile.h"
#include "report/DiagnosticReport.h"
#include "report/ReportFile.h"
#include "ui/MessageBox.h"

#include "orvane_version.h"

namespace {

ReportHeadings HeadingsInTheUsersLanguage()
{
    ReportHeadings h;
    h.title = Text(TextId::ReportTitle);
    h.tool = Text(TextId::ReportToolHeading);
    h.windows = Text(TextId::ReportWindowsHeading);
    h.security = Text(TextId::ReportSecurityHeading);
    h.interfaces = Text(TextId::ReportInterfacesHeading);
    h.networks = Text(TextId::ReportNetworksHeading);
    h.profiles = Text(TextId::ReportProfilesHeading);
    h.log = Text(TextId::ReportLogHeading);
    h.events = Text(TextId::ReportEventsHeading);
    h.institution = Text(TextId::ReportInstitutionHeading);
    h.unreadable = Text(TextId::ReportUnreadable);
    return h;
}

}  // namespace

DWORD SaveDiagnosticReport(const DataFolder& dataFolder, const std::wstring& path)
{
    ReportSources sources;
    sources.toolVersion = ORVANE_VERSION_STRING_W;
    sources.logPath = dataFolder.LogPath();
    sources.institutionPath = InstitutionFileInUse(dataFolder.folder, ExecutableFolder());
    ReportInputs inputs = GatherReport(sources);
    if (!inputs.institutionPath.empty()) inputs.institutionRefusal = EapConfigRefusalText(inputs.institution);
    return WriteUtf8File(path, ComposeReport(inputs, HeadingsInTheUsersLanguage()));
}

ExitCode RunReportCommand(const DataFolder& dataFolder, const std::wstring& path)
{
    const CComApartment com;
    return SaveDiagnosticReport(dataFolder, path) == ERROR_SUCCESS ? ExitCode::Done : ExitCode::Failure;
}
