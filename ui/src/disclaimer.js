// The disclaimer body in both languages, as markup: eight paragraphs, the first wholly bold,
// the five clauses each opening with a bold numbered title. Given the label of the start
// button so that the closing sentence always names the button the user sees.

function paragraphs(lines) {
  return lines.map((line) => `<p>${line}</p>`).join('');
}

function english(startLabel) {
  return paragraphs([
    '<strong>IMPORTANT — READ CAREFULLY</strong>',
    'By installing and using Quenlark ("the Software"), you acknowledge and agree to the following terms:',
    '<strong>1. User Responsibility.</strong> You alone are responsible for everything done with the Software, ' +
      'including file conversion, processing and the distribution of output files. The Software is a tool, ' +
      'and every decision about its use rests with you.',
    '<strong>2. No Warranty.</strong> The Software is provided "AS IS", without warranties of any kind, express ' +
      'or implied. Error-free operation, compatibility with all systems and accurate results are not guaranteed.',
    '<strong>3. Limitation of Liability.</strong> To the maximum extent permitted by law, no liability is accepted ' +
      'for any direct, indirect, incidental, consequential or special damages arising from the use of, or the ' +
      'inability to use, the Software, including data loss, business interruption or damage to equipment.',
    '<strong>4. Third-Party Components.</strong> The Software includes components made by third parties, such as ' +
      'FFmpeg. No responsibility is taken for any issues arising from these components.',
    '<strong>5. Compliance.</strong> You must ensure that your use of the Software complies with all applicable ' +
      'laws and regulations, including copyright and intellectual property laws.',
    `By clicking "${startLabel}", you confirm that you have read and understood this disclaimer.`,
  ]);
}

function chinese(startLabel) {
  return paragraphs([
    '<strong>重要 — 请仔细阅读</strong>',
    '安装和使用 Quenlark（"本软件"）即表示您确认并同意以下条款：',
    '<strong>1. 用户责任。</strong>使用本软件所做的一切，包括文件转换、处理以及输出文件的分发，均由您本人独自负责。' +
      '本软件只是一个工具，关于如何使用它的一切决定均由您作出。',
    '<strong>2. 无担保。</strong>本软件按"原样"提供，不附带任何明示或暗示的担保。' +
      '不保证本软件运行无误、与所有系统兼容或结果准确。',
    '<strong>3. 责任限制。</strong>在法律允许的最大范围内，对于因使用或无法使用本软件而造成的任何直接、间接、附带、' +
      '后果性或特殊损害，包括数据丢失、业务中断或设备损坏，均不承担任何责任。',
    '<strong>4. 第三方组件。</strong>本软件包含其他厂商的组件，例如 FFmpeg。对于由这些组件引起的任何问题，' +
      '均不承担任何责任。',
    '<strong>5. 合规性。</strong>您必须确保对本软件的使用符合所有适用的法律法规，包括版权法和知识产权法。',
    `点击"${startLabel}"即表示您已阅读并理解本免责声明。`,
  ]);
}

export const disclaimerBody = { en: english, zh: chinese };
