// Every language-dependent text of the page. The step titles are bilingual, so both
// languages carry the same title texts; only bodies, buttons and messages differ.
import { disclaimerBody } from './disclaimer.js';

const titles = {
  welcomeEn: 'Welcome to Quenlark',
  welcomeCn: '欢迎安装 Quenlark 工具箱',
  langEn: 'Choose Your Language',
  langCn: '选择您的语言',
  disclaimerEn: 'Disclaimer',
  disclaimerCn: '免责声明',
  locationEn: 'Choose Install Location',
  locationCn: '选择安装位置',
  progressEn: 'Installing...',
  progressCn: '正在安装...',
  completeEn: 'Installation Complete',
  completeCn: '安装成功',
};

const en = {
  ...titles,
  startInstall: 'Start Install',
  next: 'Next',
  progressDownloading: 'Downloading...',
  progressExtracting: 'Extracting files...',
  desktopShortcut: 'Desktop Shortcut',
  startMenu: 'Start Menu',
  launch: 'Get Started',
  freeSpace: 'free',
  installPathLabel: 'Install path',
  back: 'Back',
  installFailed: 'Installation failed. Please check your network and try again.',
  installNoSpace: 'Not enough free space on this drive. Free some space, or choose another drive.',
  retry: 'Retry',
  shortcutFailed: 'Shortcut creation failed: ',
  uninstallConfirm: 'Remove Quenlark from {folder}?',
  uninstall: 'Remove',
  cancel: 'Cancel',
  uninstallProgress: 'Removing Quenlark...',
  uninstallRemoving: 'Removing files...',
  uninstallFailed: 'A file could not be removed. Close the program that uses it, or make its folder writable, then try again.',
  uninstallDone: 'Quenlark has been removed',
  close: 'Close',
};

const zh = {
  ...titles,
  startInstall: '开始安装',
  next: '下一步',
  progressDownloading: '正在下载...',
  progressExtracting: '正在解压...',
  desktopShortcut: '桌面快捷方式',
  startMenu: '开始菜单',
  launch: '开始使用',
  freeSpace: '可用',
  installPathLabel: '安装路径',
  back: '上一步',
  installFailed: '安装失败，请检查网络后重试。',
  installNoSpace: '此驱动器的可用空间不足。请释放一些空间，或选择其他驱动器。',
  retry: '重试',
  shortcutFailed: '快捷方式创建失败：',
  uninstallConfirm: '要从 {folder} 移除 Quenlark 吗？',
  uninstall: '移除',
  cancel: '取消',
  uninstallProgress: '正在移除 Quenlark...',
  uninstallRemoving: '正在删除文件...',
  uninstallFailed: '有一个文件无法删除。请关闭正在使用它的程序，或让它所在的文件夹可写，然后重试。',
  uninstallDone: 'Quenlark 已移除',
  close: '关闭',
};

// The closing sentence names the button, so it is built from the same language's label.
en.disclaimerBody = disclaimerBody.en(en.startInstall);
zh.disclaimerBody = disclaimerBody.zh(zh.startInstall);

export const texts = { en, zh };

// A key without text shows as itself, so a gap in the table is visible rather than blank.
export function textIn(lang, key) {
  const text = texts[lang]?.[key];
  return text ? text : key;
}
