// The preview page: the settings form, the URL's query string and the canvas, around the
// WebAssembly module of the plug-in and its layer. The form is made from the hosts' settings
// table, which the module gives (wmp_settings_table), and its number boxes are read by the
// module in the settings dialog's way, so the page writes no key's label, unit, range, paper size
// or anchor of its own. The query string holds the settings as URL-encoded key=value pairs in
// their order; "bare=1", "canvas=WxH" and "scaling=PERCENT" belong to the page.
'use strict';

const PAGE_KEYS = new Set(['bare', 'canvas', 'scaling', 'selftest']);
const FORM_KEYS = new Set(['documentsize_x', 'documentsize_y', 'orientation', 'layout',
  'piw_perlogicalpage', 'piw_filepath', 'piw_size', 'piw_repeat', 'piw_position',
  'piw_positionx_inch', 'piw_positiony_inch']);
const SAMPLE_PATH = '/sample/watermark.bmp';
// wmpreview's sample settings draw the sample picture at 200 %, about three fifths of an A4
// sheet's width at 100 % display scaling.
const SAMPLE_SIZE = '2000';
const UPLOAD_FOLDER = '/upload';
// Windows' display scalings, in percent, that the page can show the preview at.
const SCALINGS = [100, 125, 150, 200];

const query = new URLSearchParams(location.search);
const bare = query.get('bare') === '1';
const canvasSize = (query.get('canvas') || '300x424').split('x').map(Number);
let scaling = SCALINGS.includes(Number(query.get('scaling'))) ? Number(query.get('scaling')) : 100;
let pairs = [];
for (const [key, value] of query) {
  if (!PAGE_KEYS.has(key)) pairs.push([key, value]);
}

const $ = (id) => document.getElementById(id);
const canvas = $('preview');
const statusLine = $('status');
let instance = null;
let table = null;  // the hosts' settings table
const shown = {};  // each number setting's value in the plug-in's units, as the preview paints it
let picture = null;  // the chosen file: { name, path, bytes }, written into every new instance
let settingsUrl = null;  // the latest settings download's object URL

function showStatus(text, problem) {
  statusLine.textContent = text;
  statusLine.className = problem ? 'problem' : '';
}

// The first pair's value, as the plug-in keeps the first of two equal keys.
function value(key) {
  const pair = pairs.find((p) => p[0] === key);
  return pair ? pair[1] : undefined;
}

function numberSetting(key) {
  return table.numbers.find((n) => n.key === key);
}

// --- The module -------------------------------------------------------------------------------

async function newInstance() {
  instance = await createWatermarkPreview();
  instance.FS.mkdir(UPLOAD_FOLDER);
  if (picture) instance.FS.writeFile(picture.path, picture.bytes);
}

// Runs `call` on the module. A trap ends the call and leaves the instance's memory as the trap
// found it, so the instance is dropped and a new one takes over.
async function guarded(call) {
  try {
    return call(instance);
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    instance = null;
    await newInstance();
    showStatus(`The preview stopped with a fault (${error.message}); a new instance of the ` +
               'module has taken over.', true);
    document.body.dataset.state = 'restarted';
    return undefined;
  }
}

// --- The form, made from the table ------------------------------------------------------------

function make(tag, attributes, text) {
  const element = document.createElement(tag);
  for (const [name, val] of Object.entries(attributes || {})) element.setAttribute(name, val);
  if (text !== undefined) element.textContent = text;
  return element;
}

function addRow(fieldset, id, label, control) {
  fieldset.append(make('label', { for: id }, label), control);
}

function choiceList(id, choices) {
  const list = make('select', { id });
  for (const choice of choices) list.append(make('option', { value: choice.value }, choice.label));
  return list;
}

function checkbox(id) {
  return make('input', { id, type: 'checkbox' });
}

// A number box holds the text typed, as the dialog's edit box does, so that what cannot be read
// is seen and said rather than turned into nothing.
function numberBox(setting) {
  const box = make('input', {
    id: setting.key, type: 'text', class: 'number', spellcheck: 'false',
    inputmode: setting.typable.includes('-') ? 'text'
      : setting.typable.includes('.') ? 'decimal' : 'numeric',
    'aria-describedby': `${setting.key}_note`,
  });
  box.addEventListener('beforeinput', (event) => refuseCharacters(event, setting));
  return box;
}

// The box's row and, under it, the note that says why its text is refused.
function addNumberRow(fieldset, setting, control) {
  addRow(fieldset, setting.key, setting.label_with_unit, control || numberBox(setting));
  fieldset.append(make('span', { id: `${setting.key}_note`, class: 'box_note problem',
                                 role: 'status' }));
}

function sizeControl(setting) {
  const unit = 10 ** setting.decimals;
  const slider = make('input', {
    id: `${setting.key}_range`, type: 'range', min: String(setting.minimum / unit),
    max: String(setting.slider_maximum / unit), step: '1', 'aria-label': setting.label_with_unit,
  });
  const control = make('span', { class: 'slider' });
  control.append(slider, numberBox(setting));
  return control;
}

function pictureChooser() {
  const chooser = make('span', { class: 'picture' });
  chooser.append(make('input', { id: 'picture', type: 'file', accept: '.bmp,image/bmp' }),
                 make('label', { for: 'picture', class: 'button' }, 'Choose a file…'),
                 make('span', { id: 'picture_name' }));
  return chooser;
}

function buildForm() {
  const paper = $('paper_fields');
  const papers = table.papers.map((p) => ({ value: p.name, label: p.name }));
  addRow(paper, 'paper', table.paper_label,
         choiceList('paper', papers.concat([{ value: 'custom', label: table.custom_label }])));
  addNumberRow(paper, numberSetting('documentsize_x'));
  addNumberRow(paper, numberSetting('documentsize_y'));
  addRow(paper, 'orientation', table.orientation_label,
         choiceList('orientation', table.orientations));
  addRow(paper, 'layout', table.layout_label, choiceList('layout', table.layouts));
  const watermark = $('watermark_fields');
  addRow(watermark, 'piw_perlogicalpage', table.per_logical_page_label,
         checkbox('piw_perlogicalpage'));
  addRow(watermark, 'picture', table.picture_label, pictureChooser());
  const size = numberSetting('piw_size');
  addNumberRow(watermark, size, sizeControl(size));
  addRow(watermark, 'piw_repeat', table.tiled_label, checkbox('piw_repeat'));
  addRow(watermark, 'piw_position', table.anchor_label, choiceList('piw_position',
    table.anchors.concat([{ value: 'custom', label: table.custom_label }])));
  addNumberRow(watermark, numberSetting('piw_positionx_inch'));
  addNumberRow(watermark, numberSetting('piw_positiony_inch'));
  const list = $('scaling');
  for (const percent of SCALINGS) list.append(make('option', { value: percent }, `${percent} %`));
}

// --- The form and the pairs -------------------------------------------------------------------

// A value in units of 10^-decimals as the boxes show it: 21590 with 2 decimals is "215.9".
function decimalText(number, decimals) {
  const unit = 10 ** decimals;
  const magnitude = Math.abs(number);
  const fraction = String(magnitude % unit + unit).slice(1).replace(/0+$/, '');
  return `${number < 0 ? '-' : ''}${Math.floor(magnitude / unit)}${fraction ? `.${fraction}` : ''}`;
}

// A settings value as the dialog reads the pairs it opens with: a whole number, halves rounded
// away from zero as the plug-in rounds them; undefined for what is no number.
function wholeNumber(text) {
  if (text === undefined || !/^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text)) {
    return undefined;
  }
  const rounded = Math.sign(Number(text)) * Math.round(Math.abs(Number(text)));
  return Math.abs(rounded) <= 2147483647 ? rounded : undefined;
}

function numberOr(key, fallback) {
  const number = wholeNumber(value(key));
  return number === undefined ? fallback : number;
}

function choiceOr(list, wanted, fallback) {
  return [...list.options].some((o) => o.value === wanted) ? wanted : fallback;
}

// The form as the dialog fills itself from the settings it opens with: the paper always named
// (A4 without both sizes), an absent size 0 (it draws nothing), an unknown anchor the custom one.
function fillForm() {
  const widthSetting = numberSetting('documentsize_x');
  const heightSetting = numberSetting('documentsize_y');
  let width = numberOr('documentsize_x', widthSetting.default);
  let height = numberOr('documentsize_y', heightSetting.default);
  if (!(width > 0 && height > 0)) [width, height] = [widthSetting.default, heightSetting.default];
  const named = table.papers.find((p) => p.width === width && p.height === height);
  $('paper').value = named ? named.name : 'custom';
  const size = numberSetting('piw_size');
  const numbers = {
    documentsize_x: width, documentsize_y: height,
    piw_size: value('piw_size') === undefined ? 0 : numberOr('piw_size', size.default),
    piw_positionx_inch: numberOr('piw_positionx_inch', numberSetting('piw_positionx_inch').default),
    piw_positiony_inch: numberOr('piw_positiony_inch', numberSetting('piw_positiony_inch').default),
  };
  for (const setting of table.numbers) {
    // What a box holds out of its range is refused when the form is read, keeping the default.
    shown[setting.key] = setting.default;
    $(setting.key).value = decimalText(numbers[setting.key], setting.decimals);
  }
  // The plug-in turns the sheet for its one word and takes any other as upright, the first.
  $('orientation').value = choiceOr($('orientation'), value('orientation'),
                                    table.orientations[0].value);
  $('layout').value = choiceOr($('layout'), value('layout'), table.layouts[0].value);
  $('piw_perlogicalpage').checked = value('piw_perlogicalpage') === 'on';
  $('piw_repeat').checked = value('piw_repeat') === 'on';
  const position = value('piw_position');
  $('piw_position').value = position === undefined ? table.default_anchor
    : choiceOr($('piw_position'), position, 'custom');
  $('scaling').value = String(scaling);
}

// A named paper puts its size in the boxes; Custom leaves them as they are, at the size last shown.
function followPaper() {
  const paper = table.papers.find((p) => p.name === $('paper').value);
  if (!paper) return;
  $('documentsize_x').value = decimalText(paper.width, numberSetting('documentsize_x').decimals);
  $('documentsize_y').value = decimalText(paper.height, numberSetting('documentsize_y').decimals);
}

// As in the dialog: the sizes are typed for Custom paper only, the offsets for the Custom anchor,
// and a tiled picture has neither anchor nor offsets.
function updateEnabled() {
  const custom = $('paper').value === 'custom';
  $('documentsize_x').disabled = !custom;
  $('documentsize_y').disabled = !custom;
  const tiled = $('piw_repeat').checked;
  $('piw_position').disabled = tiled;
  const offsets = !tiled && $('piw_position').value === 'custom';
  $('piw_positionx_inch').disabled = !offsets;
  $('piw_positiony_inch').disabled = !offsets;
}

// Each box read as the dialog reads it: a number in the table's range is taken, anything else is
// refused with a note under the box, and the preview keeps the box's last good value. False when
// a trap ended the reading.
async function readBoxes() {
  for (const setting of table.numbers) {
    const answer = await guarded((m) => ({
      value: m.ccall('wmp_read_number', 'number', ['string', 'string', 'number'],
                     [setting.key, $(setting.key).value, shown[setting.key]]),
      note: m.UTF8ToString(m._wmp_number_note()),
    }));
    if (answer === undefined) return false;
    shown[setting.key] = answer.value;
    $(`${setting.key}_note`).textContent = answer.note;
  }
  const size = numberSetting('piw_size');
  $(`${size.key}_range`).value = String(Math.round(shown[size.key] / 10 ** size.decimals));
  return true;
}

// A character a box cannot hold is refused as it is typed, saying so, as the dialog's boxes do;
// pasted text is read whole, and refused whole when it is no number.
function refuseCharacters(event, setting) {
  if (event.inputType !== 'insertText' || event.data === null) return;
  if ([...event.data].every((c) => (c >= '0' && c <= '9') || setting.typable.includes(c))) return;
  event.preventDefault();
  guarded((m) => m.ccall('wmp_refused_character', 'string', ['string'], [setting.key]))
    .then((note) => { if (note !== undefined) $(`${setting.key}_note`).textContent = note; });
}

function onOff(id) {
  return $(id).checked ? 'on' : 'off';
}

// Every key the plug-in reads, once, as the dialog hands them over; the query's other pairs stay.
function pairsFromForm() {
  const kept = pairs.filter((p) => !FORM_KEYS.has(p[0]));
  const number = (key) => [key, String(shown[key])];
  const out = [number('documentsize_x'), number('documentsize_y'),
    ['orientation', $('orientation').value], ['layout', $('layout').value],
    ['piw_perlogicalpage', onOff('piw_perlogicalpage')]];
  const path = value('piw_filepath');
  if (path !== undefined) out.push(['piw_filepath', path]);
  out.push(number('piw_size'), ['piw_repeat', onOff('piw_repeat')],
           ['piw_position', $('piw_position').value], number('piw_positionx_inch'),
           number('piw_positiony_inch'));
  return kept.concat(out);
}

function writeQuery() {
  const parts = [];
  for (const key of ['bare', 'canvas']) {
    if (query.has(key)) parts.push(`${key}=${encodeURIComponent(query.get(key))}`);
  }
  if (scaling !== 100) parts.push(`scaling=${scaling}`);
  for (const [key, val] of pairs) parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(val)}`);
  history.replaceState(null, '', `${location.pathname}?${parts.join('&')}`);
}

// --- The picture ------------------------------------------------------------------------------

// The name the user knows the picture by: the chosen file's, the sample's, else the path as given.
function pictureName(path) {
  if (picture && path === picture.path) return picture.name;
  if (path === SAMPLE_PATH) return 'watermark.bmp';
  if (path.startsWith(`${UPLOAD_FOLDER}/`)) return path.slice(UPLOAD_FOLDER.length + 1);
  return path;
}

function showPicture(path) {
  const name = path === undefined || path === '' ? 'none'
    : path === SAMPLE_PATH ? 'watermark.bmp (the sample)' : pictureName(path);
  // Isolated, so that the name reads left to right in the line that shows its end.
  $('picture_name').replaceChildren(make('bdi', {}, name));
  $('picture_name').title = path || '';
}

// --- The downloads -----------------------------------------------------------------------------

// The settings as a file that wmpreview -s reads: one key=value a line, in the page's order. A
// picture the page holds (the sample, a chosen file) is named by its file name, which wmpreview
// looks for in the settings file's own folder; a line break in a value would end the line, so it becomes
// a blank, as the page hands it to the plug-in.
function settingsText() {
  const size = deviceSize();
  const lines = [
    '# The watermark preview page\'s settings, for wmpreview -s FILE. The page painted them as ' +
      `Windows at ${size.scaling} % display scaling shows them,`,
    `# at ${size.width} x ${size.height} pixels and ${size.dpi} dpi: ` +
      `wmpreview -s FILE --size ${size.width}x${size.height} --dpi ${size.dpi}`,
  ];
  const path = value('piw_filepath');
  if (path !== undefined && pictureName(path) !== path) {
    lines.push(`# The picture is named by its file name, ${pictureName(path)}: wmpreview looks for ` +
               'it beside this file.');
  }
  for (const [key, val] of pairs) {
    const shownValue = key === 'piw_filepath' ? pictureName(val) : val;
    lines.push(`${key}=${shownValue}`.replace(/[\r\n]/g, ' '));
  }
  return lines.join('\n') + '\n';
}

function offerDownloads() {
  // The links get their content as they are followed, so they always hold what the page shows.
  $('save_png').addEventListener('click', (event) => {
    event.currentTarget.href = canvas.toDataURL('image/png');
  });
  $('save_settings').addEventListener('click', (event) => {
    if (settingsUrl) URL.revokeObjectURL(settingsUrl);
    settingsUrl = URL.createObjectURL(new Blob([settingsText()], { type: 'text/plain' }));
    event.currentTarget.href = settingsUrl;
  });
}

// --- The paint --------------------------------------------------------------------------------

// The canvas in device pixels, so that it is sharp at any pixel ratio, and the resolution the
// plug-in is told: 96 dpi times the Windows display scaling shown, whatever the device. The
// plug-in draws a picture at 100 % as large on the paper as its pixels are at that resolution,
// against the paper's size on the canvas, so the picture's share of the sheet follows the
// resolution alone: every device shows the sheet as a Windows display at that scaling does, a
// denser screen with more pixels. At 150 % the dialog's canvas has 1.5 times the pixels at 144
// dpi: its picture keeps its own pixels and covers two thirds of the share it covers at 100 %,
// and so it does here.
function deviceSize() {
  const ratio = bare ? 1 : window.devicePixelRatio || 1;
  return { ratio, scaling, dpi: Math.round(96 * scaling / 100),
           width: Math.max(1, Math.round(canvasSize[0] * ratio)),
           height: Math.max(1, Math.round(canvasSize[1] * ratio)) };
}

function settingsLines() {
  return pairs.map(([k, v]) => `${k}=${v}`.replace(/\n/g, ' ')).join('\n');
}

async function repaint() {
  if (!instance) return;
  const size = deviceSize();
  const text = settingsLines();
  const painted = await guarded((m) => {
    if (!m._wmp_set_display_resolution(size.dpi)) return 0;
    return m.ccall('wmp_render', 'number', ['string', 'number', 'number'],
                   [text, size.width, size.height]);
  });
  if (painted === undefined) return;
  await noteSettings(text);
  canvas.width = size.width;
  canvas.height = size.height;
  canvas.style.width = `${size.width / size.ratio}px`;
  canvas.style.height = `${size.height / size.ratio}px`;
  if (!painted) {
    const error = instance.UTF8ToString(instance._wmp_error());
    showStatus(error || `the display's resolution ${size.dpi} dpi is out of range`, true);
    document.body.dataset.state = 'failed';
    return;
  }
  const start = instance._wmp_pixels();
  const bytes = new Uint8ClampedArray(instance.HEAPU8.buffer, start, size.width * size.height * 4);
  canvas.getContext('2d').putImageData(new ImageData(bytes.slice(), size.width, size.height), 0, 0);
  // Counted for tests that wait for the paint an input event started.
  document.body.dataset.paints = String(Number(document.body.dataset.paints || 0) + 1);
  if (document.body.dataset.state !== 'restarted') {
    document.body.dataset.state = 'painted';
    if (!statusLine.classList.contains('problem')) {
      showStatus(`As Windows at ${size.scaling} % display scaling shows it: ${size.width} x ` +
                 `${size.height} device pixels at ${size.dpi} dpi`);
    }
  }
}

// The plug-in says nothing about a picture it cannot draw, nor about one drawn at no size; the
// hosts' checks, compiled into the module, say why, in the words of wmpreview's warnings and the
// dialog's notes.
async function noteSettings(text) {
  const path = value('piw_filepath');
  showPicture(path);
  const note = path === undefined ? '' : await guarded((m) => m.ccall('wmp_picture_warning',
    'string', ['string', 'string'], [path, pictureName(path)]));
  $('picture_note').textContent = note || '';
  const sizeNote = await guarded((m) => m.ccall('wmp_size_note', 'string', ['string'], [text]));
  $('size_note').textContent = sizeNote || '';
}

async function choosePicture(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const path = `${UPLOAD_FOLDER}/${file.name.replace(/[/\\]/g, '_')}`;
  picture = { name: file.name, path, bytes };
  instance.FS.writeFile(path, bytes);
  pairs = pairs.filter((p) => p[0] !== 'piw_filepath').concat([['piw_filepath', path]]);
}

async function readForm() {
  if (!await readBoxes()) return false;
  updateEnabled();
  pairs = pairsFromForm();
  return true;
}

async function onInput(event) {
  const id = event.target.id;
  if (id === 'piw_size_range') $('piw_size').value = event.target.value;
  if (id === 'paper') followPaper();
  if (id === 'scaling') scaling = Number(event.target.value);
  if (id === 'picture') {
    if (!event.target.files.length) return;
    await choosePicture(event.target.files[0]);
  }
  showStatus('');
  document.body.dataset.state = '';
  if (!await readForm()) return;
  writeQuery();
  await repaint();
}

// A query for the ratio of now stops matching once the ratio changes (the window moved to
// another display, the page zoomed): the page repaints at the new ratio and asks again.
function watchResolution() {
  window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
    .addEventListener('change', () => { watchResolution(); repaint(); }, { once: true });
}

// Without settings the page shows what wmpreview renders without them: the sample picture on the
// default paper at the default anchor.
function samplePairs() {
  return [['documentsize_x', String(numberSetting('documentsize_x').default)],
    ['documentsize_y', String(numberSetting('documentsize_y').default)],
    ['piw_filepath', SAMPLE_PATH], ['piw_size', SAMPLE_SIZE],
    ['piw_position', table.default_anchor]];
}

async function start() {
  if (bare) document.body.classList.add('bare');
  await newInstance();
  table = JSON.parse(instance.UTF8ToString(instance._wmp_settings_table()));
  buildForm();
  if (pairs.length === 0 && !bare) pairs = samplePairs();
  fillForm();
  // Bare, the page paints the query's pairs as they stand, for comparison with the plug-in's own
  // paints, until a control changes; with its form in sight, it paints what the form shows.
  if (!bare) {
    await readForm();
    writeQuery();
  }
  $('page').addEventListener('input', onInput);
  offerDownloads();
  watchResolution();
  if (query.get('selftest') === 'trap') await guarded((m) => m._wmp_trap());
  await repaint();
}

start();
