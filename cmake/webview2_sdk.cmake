# The WebView2 SDK from its NuGet package, restored by the .NET SDK's own client from the
# pinned project beside this file into the build tree (once; a new version restores anew).
# Only the package's headers and its static loader are used. Defines `webview2_sdk`.
set(project_file "${CMAKE_CURRENT_LIST_DIR}/webview2_sdk/WebView2Sdk.csproj")
file(READ "${project_file}" project_text)
string(REGEX MATCH "Microsoft\\.Web\\.WebView2\" Version=\"\\[([0-9.]+)\\]\"" _ "${project_text}")
set(QUENLARK_WEBVIEW2_VERSION "${CMAKE_MATCH_1}")
set(sdk_dir "${PROJECT_BINARY_DIR}/webview2-sdk")
set(native_dir "${sdk_dir}/packages/microsoft.web.webview2/${QUENLARK_WEBVIEW2_VERSION}/build/native")
if(NOT EXISTS "${native_dir}/x64/WebView2LoaderStatic.lib")
  find_program(DOTNET dotnet REQUIRED)
  configure_file("${project_file}" "${sdk_dir}/WebView2Sdk.csproj" COPYONLY)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
      DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
      "${DOTNET}" restore "${sdk_dir}/WebView2Sdk.csproj" --packages "${sdk_dir}/packages"
    RESULT_VARIABLE restore_status)
  if(NOT restore_status EQUAL 0 OR NOT EXISTS "${native_dir}/x64/WebView2LoaderStatic.lib")
    message(FATAL_ERROR "dotnet restore of Microsoft.Web.WebView2 ${QUENLARK_WEBVIEW2_VERSION} failed")
  endif()
endif()
message(STATUS "WebView2 SDK ${QUENLARK_WEBVIEW2_VERSION}: ${native_dir}")

# WebView2.h includes "EventToken.h"; MinGW ships the same header in lower case.
set(compat_dir "${sdk_dir}/compat")
file(WRITE "${compat_dir}/EventToken.h" "#include <eventtoken.h>\n")

add_library(webview2_sdk INTERFACE)
target_include_directories(webview2_sdk SYSTEM INTERFACE "${native_dir}/include" "${compat_dir}")
target_link_libraries(webview2_sdk INTERFACE "${native_dir}/x64/WebView2LoaderStatic.lib")
