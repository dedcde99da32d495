/* The application the Windows walks install: a GUI program that, when started, appends one
 * line (its process id and working folder) to the file QUENLARK_WALK_APP_MARKER names, or to
 * the walks' own marker when it names none, so that a walk can tell that the installer started
 * it, once, from where, and a run that sets nothing still sees a start it did not expect. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR arguments, int show) {
    (void)instance;
    (void)previous;
    (void)arguments;
    (void)show;
    wchar_t marker[MAX_PATH];
    if (GetEnvironmentVariableW(L"QUENLARK_WALK_APP_MARKER", marker, MAX_PATH) == 0)
        lstrcpyW(marker, L"C:\\walk\\launched.txt");
    HANDLE file = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    wchar_t folder[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    char line[3 * MAX_PATH + 64];
    int used = wsprintfA(line, "pid=%lu cwd=", GetCurrentProcessId());
    used += WideCharToMultiByte(CP_UTF8, 0, folder, (int)length, line + used,
                                (int)sizeof line - used - 2, NULL, NULL);
    line[used++] = '\n';
    DWORD written = 0;
    WriteFile(file, line, (DWORD)used, &written, NULL);
    CloseHandle(file);
    return 0;
}
