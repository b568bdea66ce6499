// The preview page: the settings form, the URL's query string and the canvas, around the
// WebAssembly module of the plug-in and its layer. The query string holds the settings as
// URL-encoded key=value pairs in their order; "bare=1" and "canvas=WxH" belong to the page.
'use strict';

const PAGE_KEYS = new Set(['bare', 'canvas', 'selftest']);
const FORM_KEYS = new Set(['documentsize_x', 'documentsize_y', 'orientation', 'layout',
  'piw_perlogicalpage', 'piw_filepath', 'piw_size', 'piw_repeat', 'piw_position',
  'piw_positionx_inch', 'piw_positiony_inch']);
// What wmpreview renders without settings: an A4 sheet with the built-in sample picture.
const SAMPLE_PATH = '/sample/watermark.bmp';
const SAMPLE = [['documentsize_x', '21000'], ['documentsize_y', '29700'],
  ['piw_filepath', SAMPLE_PATH], ['piw_size', '2000'], ['piw_position', 'center']];
const UPLOAD_FOLDER = '/upload';

const query = new URLSearchParams(location.search);
const bare = query.get('bare') === '1';
const canvasSize = (query.get('canvas') || '300x424').split('x').map(Number);
let pairs = [];
for (const [key, value] of query) {
  if (!PAGE_KEYS.has(key)) pairs.push([key, value]);
}
if (pairs.length === 0 && !bare) pairs = SAMPLE.slice();

const $ = (id) => document.getElementById(id);
const canvas = $('preview');
const statusLine = $('status');
const pictureNote = $('picture_note');
let instance = null;
let picture = null;  // the chosen file: { name, path, bytes }, written into every new instance
let settingsUrl = null;  // the latest settings download's object URL

function showStatus(text, problem) {
  statusLine.textContent = text;
  statusLine.className = problem ? 'problem' : '';
}

function value(key) {
  const pair = pairs.find((p) => p[0] === key);
  return pair ? pair[1] : undefined;
}

// --- The form and the pairs -------------------------------------------------------------------

// The form's numbers in the plug-in's units: millimetres as hundredths of a millimetre, inches as
// thousandths of an inch, percent as tenths of a percent (1000 draws the picture at its own size).
const PER_MM = 100;
const PER_INCH = 1000;
const PER_PERCENT = 10;

// A box's number in the plug-in's unit, rounded as the plug-in rounds: halves away from zero. The
// product is first cut to 12 digits, so that 2.675 mm is 267.5 and not 267.49999999999997.
function toUnit(text, factor) {
  const number = Number(text);
  if (!Number.isFinite(number)) return '0';
  const product = Number((number * factor).toPrecision(12));
  return String(Math.sign(product) * Math.round(Math.abs(product)) || 0);
}
function fromUnit(text, factor) {
  return text === undefined || text === '' ? '' : String(Number(text) / factor);
}

function fillForm() {
  const x = value('documentsize_x');
  const y = value('documentsize_y');
  const paper = $('paper');
  const known = [...paper.options].some((o) => o.value === `${x}x${y}`);
  paper.value = x === undefined || y === undefined ? 'none' : known ? `${x}x${y}` : 'custom';
  $('width_mm').value = fromUnit(x, PER_MM);
  $('height_mm').value = fromUnit(y, PER_MM);
  $('orientation').value = value('orientation') === 'landscape' ? 'landscape' : '';
  const layout = value('layout') || '';
  $('layout').value = [...$('layout').options].some((o) => o.value === layout) ? layout : '';
  $('perlogicalpage').checked = value('piw_perlogicalpage') === 'on';
  $('size').value = fromUnit(value('piw_size') || '0', PER_PERCENT);
  $('size_range').value = $('size').value;
  $('repeat').checked = value('piw_repeat') === 'on';
  const position = value('piw_position') || 'custom';
  $('position').value = [...$('position').options].some((o) => o.value === position) ? position : 'custom';
  $('offset_x').value = fromUnit(value('piw_positionx_inch'), PER_INCH);
  $('offset_y').value = fromUnit(value('piw_positiony_inch'), PER_INCH);
  showCustomFields();
}

function showCustomFields() {
  const custom = $('paper').value === 'custom';
  $('width_mm').disabled = !custom;
  $('height_mm').disabled = !custom;
  const offsets = $('position').value === 'custom';
  $('offset_x').disabled = !offsets;
  $('offset_y').disabled = !offsets;
}

function pairsFromForm() {
  const kept = pairs.filter((p) => !FORM_KEYS.has(p[0]));
  const out = [];
  const paper = $('paper').value;
  if (paper === 'custom') {
    out.push(['documentsize_x', toUnit($('width_mm').value, PER_MM)]);
    out.push(['documentsize_y', toUnit($('height_mm').value, PER_MM)]);
  } else if (paper !== 'none') {
    const [x, y] = paper.split('x');
    out.push(['documentsize_x', x], ['documentsize_y', y]);
  }
  if ($('orientation').value) out.push(['orientation', $('orientation').value]);
  if ($('layout').value) out.push(['layout', $('layout').value]);
  if ($('perlogicalpage').checked) out.push(['piw_perlogicalpage', 'on']);
  const path = value('piw_filepath');
  if (path !== undefined) out.push(['piw_filepath', path]);
  out.push(['piw_size', toUnit($('size').value || '0', PER_PERCENT)]);
  if ($('repeat').checked) out.push(['piw_repeat', 'on']);
  out.push(['piw_position', $('position').value]);
  if ($('position').value === 'custom') {
    out.push(['piw_positionx_inch', toUnit($('offset_x').value || '0', PER_INCH)]);
    out.push(['piw_positiony_inch', toUnit($('offset_y').value || '0', PER_INCH)]);
  }
  return kept.concat(out);
}

function writeQuery() {
  const parts = [];
  for (const key of ['bare', 'canvas']) {
    if (query.has(key)) parts.push(`${key}=${encodeURIComponent(query.get(key))}`);
  }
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
  $('picture_name').textContent = name;
  $('picture_name').title = path || '';
}

// --- The downloads -----------------------------------------------------------------------------

// The settings as a file that wmpreview -s reads: one key=value a line, in the page's order. A
// picture the page holds (the sample, a chosen file) is named by its file name, which wmpreview
// looks for in the folder it runs in; a line break in a value would end the line, so it becomes
// a blank, as the page hands it to the plug-in.
function settingsText() {
  const size = deviceSize();
  const lines = [
    '# The watermark preview page\'s settings, for wmpreview -s FILE. The page painted them at',
    `# ${size.width} x ${size.height} pixels and ${size.dpi} dpi: wmpreview -s FILE --size ` +
      `${size.width}x${size.height} --dpi ${size.dpi}`,
  ];
  const path = value('piw_filepath');
  if (path !== undefined && pictureName(path) !== path) {
    lines.push(`# The picture is named by its file name, ${pictureName(path)}: wmpreview looks for ` +
               'it in the folder it runs in.');
  }
  for (const [key, val] of pairs) {
    const shown = key === 'piw_filepath' ? pictureName(val) : val;
    lines.push(`${key}=${shown}`.replace(/[\r\n]/g, ' '));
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

// The canvas in device pixels, and the display's resolution in pixels per inch as Windows
// states a display's scaling (96 at 100 %, 144 at 150 %): the plug-in scales the picture by it,
// so a picture keeps its size on the sheet at any ratio.
function deviceSize() {
  const ratio = bare ? 1 : window.devicePixelRatio || 1;
  return { ratio, dpi: Math.round(96 * ratio),
           width: Math.max(1, Math.round(canvasSize[0] * ratio)),
           height: Math.max(1, Math.round(canvasSize[1] * ratio)) };
}

async function repaint() {
  if (!instance) return;
  const size = deviceSize();
  const text = pairs.map(([k, v]) => `${k}=${v}`.replace(/\n/g, ' ')).join('\n');
  const painted = await guarded((m) => {
    if (!m._wmp_set_display_resolution(size.dpi)) return 0;
    return m.ccall('wmp_render', 'number', ['string', 'number', 'number'],
                   [text, size.width, size.height]);
  });
  if (painted === undefined) return;
  await notePicture();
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
      showStatus(`${size.width} x ${size.height} device pixels at ${size.dpi} dpi`);
    }
  }
}

// The plug-in says nothing about a picture it cannot draw; the hosts' picture check, compiled into
// the module, says why, in the words of wmpreview's warning and the dialog's note.
async function notePicture() {
  const path = value('piw_filepath');
  showPicture(path);
  const note = path === undefined ? '' : await guarded((m) => m.ccall('wmp_picture_warning',
    'string', ['string', 'string'], [path, pictureName(path)]));
  pictureNote.textContent = note || '';
}

async function choosePicture(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const path = `${UPLOAD_FOLDER}/${file.name.replace(/[/\\]/g, '_')}`;
  picture = { name: file.name, path, bytes };
  instance.FS.writeFile(path, bytes);
  pairs = pairs.filter((p) => p[0] !== 'piw_filepath').concat([['piw_filepath', path]]);
}

async function onInput(event) {
  if (event.target.id === 'size_range') $('size').value = $('size_range').value;
  if (event.target.id === 'size') $('size_range').value = $('size').value;
  showCustomFields();
  if (event.target.id === 'picture') {
    if (!event.target.files.length) return;
    await choosePicture(event.target.files[0]);
  }
  showStatus('');
  pairs = pairsFromForm();
  document.body.dataset.state = '';
  writeQuery();
  await repaint();
}

// A query for the ratio of now stops matching once the ratio changes (the window moved to
// another display, the page zoomed): the page repaints at the new resolution and asks again.
function watchResolution() {
  window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
    .addEventListener('change', () => { watchResolution(); repaint(); }, { once: true });
}

async function start() {
  if (bare) document.body.classList.add('bare');
  fillForm();
  $('settings').addEventListener('input', onInput);
  offerDownloads();
  watchResolution();
  await newInstance();
  if (query.get('selftest') === 'trap') await guarded((m) => m._wmp_trap());
  await repaint();
}

start();
