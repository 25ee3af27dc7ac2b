#pragma once
// Ids of the floor dialog: the login dialog's own combo-box ids, so the bench
// finds both programs' pickers the same way.
#define IDD_FLOOR 102
#define IDC_FLOOR_NETWORKS 1003
#define IDC_FLOOR_ACCOUNTS 1006
