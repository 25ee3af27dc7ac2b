// Resource ids of Orvane.exe, shared by Orvane.rc and the dialog code.
#pragma once

#define IDM_ABOUTBOX 0x0010
// The system menu's language items.
#define IDM_LANGUAGE_ENGLISH 0x0040
#define IDM_LANGUAGE_CHINESE 0x0050
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_LOGIN_DIALOG 102
#define IDR_MAINFRAME 128
// The notification-area icons, one per state.
#define IDI_TRAY_DISCONNECTED 140
#define IDI_TRAY_CONNECTING 141
#define IDI_TRAY_CONNECTED 142
// The notification-area menu's commands.
#define ID_TRAY_TOGGLE 32800
#define ID_TRAY_LOGOUT 32801
#define ID_TRAY_QUIT 32802

#define IDC_EDIT_PASSWORD 1002
#define IDC_COMBO_WIFI 1003
#define IDC_CHECK_SAVE_PASSWORD 1004
#define IDC_CHECK_AUTO_LOGIN 1005
#define IDC_COMBO_ACCOUNT 1006
#define IDC_STATIC_WIFI 1007
#define IDC_STATIC_ACCOUNT 1008
#define IDC_STATIC_PASSWORD 1009
#define IDC_BUTTON_LOGOUT 1010
#define IDC_STATIC_NOTICE 1012

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
