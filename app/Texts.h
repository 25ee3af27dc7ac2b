#pragma once

// Every sentence the tool shows a user: message boxes, the notice line, the
// tray tip and the system menu. Texts with a value in them carry "{0}",
// "{1}" where the value goes, so that another language can put it anywhere.

#include <initializer_list>
#include <string>

#include "app/Language.h"

enum class TextId {
    // The outcome of an attempt or a logout.
    AdapterStopped,
    ClientOpenFailed,
    StateUnknown,
    NoAdapter,
    NetworkListFailed,
    CredentialsNotSet,
    ConnectTimeout,
    ProfileRefused,
    CredentialsRefused,
    ServerNotTrusted,
    ServerNoAnswer,
    ConnectFailed,  // {0}: the service's reason
    LoginSucceeded,
    NothingToLogOut,
    // Windows' own sign-in prompt.
    PromptFailed,
    PromptCancelled,
    PromptNotPermitted,
    CredentialsNotUsedByWindows,  // {0}: the account
    // A wireless-service call that failed.
    InvalidParameter,
    InvalidState,
    RadioOff,
    ServiceNotActive,
    ServiceError,  // {0}: the error code, {1}: the system's text for it
    // Refused before an attempt starts.
    AskAccount,
    AskPassword,
    UnsupportedNetwork,
    BadPassPhrase,
    BadWpa3PassPhrase,
    AccountForm,           // {0}: the institution's realm
    OtherMethodInstalled,  // {0}: the method's name
    AccountNotSaved,       // {0}: the path of config.ini
    ChooseNetwork,
    // The pickers.
    NoAdapterListed,
    LocationRefused,
    // Removing a saved account.
    RemoveAccountQuestion,  // {0}: the account
    AccountNotRemoved,      // {0}: the path of config.ini
    NoSavedAccountChosen,
    // The notice line.
    OwnerNotice,
    Connecting,  // {0}: the network
    AuthenticatingNotice,
    WaitingForNetwork,
    WaitingForUser,
    PasswordOnly,   // a network with a key: no account
    NothingNeeded,  // an open network
    SignInWithWindows,  // Windows asks for the credentials itself
    VisitorNotice,  // an account of another realm on the institution's network
    // No adapter, and the connected view.
    NoAdapterNotice,
    ConnectedTo,    // {0}: the network
    ConnectedAs,    // {0}: the network, {1}: the account
    // The institution's settings file.
    InstitutionLoaded,  // {0}: its name
    Helpdesk,           // {0}: the contacts
    ListSeparator,
    NoPeapMethod,
    NoServerCertificate,
    Malformed,  // {0}: line, {1}: column
    TooLarge,
    Unreadable,
    ReplaceImport,
    ImportFailed,  // {0}: the target path
    NoImportedFile,
    RemoveFailed,  // {0}: the target path
    TrustRootsFirst,
    RootNotAdded,
    InstitutionFileType,
    RootExpired,  // {0}: the day it expired
    // The system menu and the notification area.
    AboutMenu,
    ImportMenu,
    RemoveMenu,
    RemoveAccountMenu,
    EnglishMenu,
    ChineseMenu,
    BadLanguageSwitch,    // {0}: the switch as given
    // The diagnostic report: its menu item, its file box, and its headings.
    ReportMenu,
    ReportFileType,
    ReportSaved,         // {0}: the file's path
    ReportNotSaved,      // {0}: the file's path
    ReportTitle,
    ReportToolHeading,
    ReportWindowsHeading,
    ReportSecurityHeading,
    ReportInterfacesHeading,
    ReportNetworksHeading,
    ReportProfilesHeading,
    ReportLogHeading,
    ReportEventsHeading,
    ReportInstitutionHeading,
    ReportUnreadable,    // {0}: what could not be read, {1}: the error code
    TrayTip,  // {0}: the dialog's name, {1}: the state below
    // The notification area's state and menu.
    TrayNotConnected,
    TrayConnecting,  // {0}: the network
    TrayConnected,   // {0}: the network
    TrayShow,
    TrayHide,
    TrayLogout,
    TrayQuit,
    // Removing the tool's settings, and the command line.
    CleanupMenu,
    CleanupQuestion,
    CleanupRootsFirst,
    CleanupNothing,
    CleanupDone,     // {0}: profiles, {1}: root certificates, {2}: files
    CleanupPartly,   // {0}, {1}, {2} as CleanupDone; {3}: one line per item not removed
    CleanupProfileItem,  // {0}: the profile's name, {1}: the error code
    CleanupRootItem,     // {0}: the thumbprint, {1}: the error code
    CleanupFileItem,     // {0}: the path, {1}: the error code
    CleanupBusy,
    CommandLineUsage,
    UnknownArgument,     // {0}: the argument
    MissingReportPath,   // {0}: the switch as given
    TwoActions,          // {0}, {1}: the two arguments
};

// The language Text() answers in; Chinese until it is set.
void SetTextLanguage(Language language);
Language TextLanguage();

// The text as it is shown.
const wchar_t* Text(TextId id);
const wchar_t* Text(TextId id, Language language);

// The text with "{0}", "{1}"... replaced by the values, in one pass: a value
// that itself holds "{1}" stays as it is.
std::wstring Text(TextId id, std::initializer_list<std::wstring> values);
