// The preview page: the settings form, the URL's query string and the canvas, around the
// WebAssembly module of the plug-in and its layer. The query string holds the settings as
// URL-encoded key=value pairs in their order; "bare=1" and "canvas=WxH" belong to the page.
'use strict';

const PAGE_KEYS = new Set(['bare', 'canvas', 'selftest']);
const FORM_KEYS = new Set(['documentsize_x', 'documentsize_y', 'orientation', 'layout',
  'piw_perlogicalpage', 'piw_filepath', 'piw_size', 'piw_repeat', 'piw_position',
  'piw_positionx_inch', 'piw_positiony_inch']);
// What wmpreview renders without settings: an A4 sheet with the built-in sample picture.
const SAMPLE = [['documentsize_x', '21000'], ['documentsize_y', '29700'],
  ['piw_filepath', '/sample/watermark.bmp'], ['piw_size', '2000'], ['piw_position', 'center']];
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
let instance = null;
let picture = null;  // the chosen file: { name, bytes }, written into every new instance

function showStatus(text, problem) {
  statusLine.textContent = text;
  statusLine.className = problem ? 'problem' : '';
}

function value(key) {
  const pair = pairs.find((p) => p[0] === key);
  return pair ? pair[1] : undefined;
}

// --- The form and the pairs -------------------------------------------------------------------

function hundredths(text) { return String(Math.round(Number(text) * 100)); }
function fromHundredths(text) { return text === undefined || text === '' ? '' : String(Number(text) / 100); }

function fillForm() {
  const x = value('documentsize_x');
  const y = value('documentsize_y');
  const paper = $('paper');
  const known = [...paper.options].some((o) => o.value === `${x}x${y}`);
  paper.value = x === undefined || y === undefined ? 'none' : known ? `${x}x${y}` : 'custom';
  $('width_mm').value = fromHundredths(x);
  $('height_mm').value = fromHundredths(y);
  $('orientation').value = value('orientation') === 'landscape' ? 'landscape' : '';
  const layout = value('layout') || '';
  $('layout').value = [...$('layout').options].some((o) => o.value === layout) ? layout : '';
  $('perlogicalpage').checked = value('piw_perlogicalpage') === 'on';
  $('size').value = value('piw_size') || '0';
  $('size_range').value = $('size').value;
  $('repeat').checked = value('piw_repeat') === 'on';
  const position = value('piw_position') || 'custom';
  $('position').value = [...$('position').options].some((o) => o.value === position) ? position : 'custom';
  $('offset_x').value = fromHundredths(value('piw_positionx_inch'));
  $('offset_y').value = fromHundredths(value('piw_positiony_inch'));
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
    out.push(['documentsize_x', hundredths($('width_mm').value)]);
    out.push(['documentsize_y', hundredths($('height_mm').value)]);
  } else if (paper !== 'none') {
    const [x, y] = paper.split('x');
    out.push(['documentsize_x', x], ['documentsize_y', y]);
  }
  if ($('orientation').value) out.push(['orientation', $('orientation').value]);
  if ($('layout').value) out.push(['layout', $('layout').value]);
  if ($('perlogicalpage').checked) out.push(['piw_perlogicalpage', 'on']);
  const path = value('piw_filepath');
  if (path !== undefined) out.push(['piw_filepath', path]);
  out.push(['piw_size', $('size').value || '0']);
  if ($('repeat').checked) out.push(['piw_repeat', 'on']);
  out.push(['piw_position', $('position').value]);
  if ($('position').value === 'custom') {
    out.push(['piw_positionx_inch', hundredths($('offset_x').value || '0')]);
    out.push(['piw_positiony_inch', hundredths($('offset_y').value || '0')]);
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

// --- The module -------------------------------------------------------------------------------

async function newInstance() {
  instance = await createWatermarkPreview();
  instance.FS.mkdir(UPLOAD_FOLDER);
  if (picture) instance.FS.writeFile(`${UPLOAD_FOLDER}/${picture.name}`, picture.bytes);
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

// The plug-in says nothing about a picture it cannot draw; the page looks at the file first.
function pictureProblem(bytes) {
  if (bytes.length < 26) return 'the file is too short to be a bitmap';
  if (bytes[0] !== 0x42 || bytes[1] !== 0x4d) return 'the file is not a Windows bitmap (no "BM" at its start)';
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const offBits = view.getUint32(10, true);
  const headerSize = view.getUint32(14, true);
  if (headerSize !== 12 && headerSize < 40) return `the bitmap's header size ${headerSize} is unknown`;
  if (offBits >= bytes.length) return 'the file ends before its pixels';
  return null;
}

async function choosePicture(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const name = file.name.replace(/[/\\]/g, '_');
  picture = { name, bytes };
  instance.FS.writeFile(`${UPLOAD_FOLDER}/${name}`, bytes);
  pairs = pairs.filter((p) => p[0] !== 'piw_filepath').concat([['piw_filepath', `${UPLOAD_FOLDER}/${name}`]]);
  const problem = pictureProblem(bytes);
  showStatus(problem ? `The picture cannot be drawn: ${problem}.` : `Picture ${name}`, problem !== null);
}

async function onInput(event) {
  if (event.target.id === 'size_range') $('size').value = $('size_range').value;
  if (event.target.id === 'size') $('size_range').value = $('size').value;
  showCustomFields();
  if (event.target.id === 'picture') {
    if (!event.target.files.length) return;
    await choosePicture(event.target.files[0]);
  } else if (statusLine.classList.contains('problem') && document.body.dataset.state !== 'failed') {
    // A message about the picture stays while the picture does.
  } else {
    showStatus('');
  }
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
  watchResolution();
  await newInstance();
  if (query.get('selftest') === 'trap') await guarded((m) => m._wmp_trap());
  await repaint();
}

start();
