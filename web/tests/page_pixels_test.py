#!/usr/bin/env python3
"""The web page in headless Chromium paints, pixel for pixel, what the Windows DLL painted for the
golden scenes and what wmpreview writes for the same settings; at a device-pixel ratio it paints
the ratio's device pixels at 96 dpi times the Windows display scaling shown, as wmpreview --size
--dpi does, so the picture covers the same share of the sheet on every device, the share the
dialog shows at that scaling; a trap ends the call and a new instance of the module takes over. The
page fits a phone's screen and a desktop's, builds its form from the hosts' settings table and
refuses what a box cannot take as the dialog does, warns about a bad picture and a picture at no
size as wmpreview does, moves the picture by the inches its offset boxes say, and its downloads
are the canvas's pixels and settings whose command renders them alike.

usage: page_pixels_test.py WEB_DIR WMPREVIEW GOLDEN_DIR SAMPLE_BMP
"""
import base64
import http.server
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, (path, header)
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def differences(expected, shot, width, height):
    _, _, want = expected
    shot_width, shot_height, got = shot
    if shot_width < width or shot_height < height:
        return [f'the screenshot is {shot_width}x{shot_height}, smaller than the canvas']
    out = []
    for y in range(height):
        for x in range(width):
            if want[y][x] != got[y][x]:
                out.append(f'({x}, {y}): want {want[y][x]}, page shows {got[y][x]}')
    return out


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = lambda *a, **k: Quiet(*a, directory=folder, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def chromium_command(profile, scale=1):
    command = [shutil.which('chromium') or 'chromium', '--headless', '--disable-gpu',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--no-first-run', f'--user-data-dir={profile}', '--hide-scrollbars',
               f'--force-device-scale-factor={scale}', '--virtual-time-budget=10000']
    if os.geteuid() == 0:
        command.append('--no-sandbox')
    return command


def page_url(port, width, height, pairs, extra=()):
    query = [('bare', '1'), ('canvas', f'{width}x{height}')] + list(extra) + list(pairs)
    return f'http://127.0.0.1:{port}/index.html?' + urllib.parse.urlencode(query)


def screenshot(port, profile, out, width, height, pairs, extra=()):
    command = chromium_command(profile) + [f'--window-size={max(width, 64)},{max(height, 64)}',
                                           f'--screenshot={out}',
                                           page_url(port, width, height, pairs, extra)]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)
    return read_png(out)


def dom(port, profile, width, height, pairs, extra=()):
    command = chromium_command(profile) + ['--dump-dom', page_url(port, width, height, pairs, extra)]
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=60).stdout


class DevTools:
    """Chromium driven through its DevTools protocol over a pipe (--remote-debugging-pipe)."""

    def __init__(self, profile, url, width, height, scale=1):
        to_child_read, self.to_child = os.pipe()
        self.from_child, from_child_write = os.pipe()
        command = chromium_command(profile, scale) + ['--remote-debugging-pipe',
                                               f'--window-size={width},{height}', url]
        command = [c for c in command if not c.startswith('--virtual-time-budget')]

        def child_fds():
            os.dup2(to_child_read, 3)
            os.dup2(from_child_write, 4)

        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=child_fds,
                                        close_fds=False)
        os.close(to_child_read)
        os.close(from_child_write)
        self.buffer = b''
        self.next_id = 0
        self.session = None
        page = None
        deadline = time.time() + 30
        while page is None and time.time() < deadline:
            targets = self.call('Target.getTargets')['targetInfos']
            page = next((t for t in targets if t['type'] == 'page'), None)
        self.session = self.call('Target.attachToTarget',
                                 {'targetId': page['targetId'], 'flatten': True})['sessionId']

    def call(self, method, params=None):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if self.session and not method.startswith(('Target.', 'Browser.')):
            message['sessionId'] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b'\0')
        while True:
            while b'\0' not in self.buffer:
                chunk = os.read(self.from_child, 1 << 20)
                if not chunk:
                    raise RuntimeError('Chromium closed its pipe')
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b'\0', 1)
            reply = json.loads(raw)
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise RuntimeError(f'{method}: {reply["error"]}')
                return reply['result']

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', {'expression': expression, 'awaitPromise': True,
                                                'returnByValue': True})
        return result['result'].get('value')

    def paints(self):
        return int(self.evaluate('Number(document.body.dataset.paints || 0)') or 0)

    def wait_for_paint_after(self, count):
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.paints() > count:
                return True
            time.sleep(0.05)
        return False

    def canvas(self):
        """(width, height, rows of (r, g, b)) of the canvas's bitmap."""
        text = self.evaluate("""(() => {
            const c = document.getElementById('preview');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = ''; for (let i = 0; i < d.length; i += 8192)
              s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            return c.width + 'x' + c.height + ':' + btoa(s); })()""")
        size, data = text.split(':', 1)
        width, height = map(int, size.split('x'))
        raw = base64.b64decode(data)
        rows = [[tuple(raw[(y * width + x) * 4:(y * width + x) * 4 + 3]) for x in range(width)]
                for y in range(height)]
        return width, height, rows

    def set_control(self, element, value):
        before = self.paints()
        self.evaluate(f"""(() => {{ const e = document.getElementById({json.dumps(element)});
            e.value = {json.dumps(value)};
            e.dispatchEvent(new Event('input', {{ bubbles: true }})); }})()""")
        return self.wait_for_paint_after(before)

    def set_checked(self, element, checked):
        before = self.paints()
        self.evaluate(f"""(() => {{ const e = document.getElementById({json.dumps(element)});
            e.checked = {json.dumps(checked)};
            e.dispatchEvent(new Event('input', {{ bubbles: true }})); }})()""")
        return self.wait_for_paint_after(before)

    def type_key(self, element, character):
        """Types `character` into `element` as a key of the keyboard does."""
        self.evaluate(f'document.getElementById({json.dumps(element)}).focus()')
        for kind in ('keyDown', 'keyUp'):
            self.call('Input.dispatchKeyEvent', {'type': kind, 'text': character if kind ==
                                                 'keyDown' else '', 'key': character})

    def text(self, element):
        return self.evaluate(f'document.getElementById({json.dumps(element)}).textContent')

    def property(self, element, name):
        return self.evaluate(f'document.getElementById({json.dumps(element)})[{json.dumps(name)}]')

    def rect(self, element):
        """[left, top, right, bottom] of the element in CSS pixels."""
        return self.evaluate(f"""(() => {{ const r = document.getElementById({json.dumps(element)})
            .getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }})()""")

    def open(self, url):
        """Loads `url` in place of the page and waits for its first paint."""
        self.call('Page.navigate', {'url': 'about:blank'})
        deadline = time.time() + 20
        while self.evaluate('location.href') != 'about:blank' and time.time() < deadline:
            time.sleep(0.05)
        self.call('Page.navigate', {'url': url})
        return self.wait_for_paint_after(0)

    def download(self, link, folder, name):
        """The bytes of the file that following the link `link` saves as `name` in `folder`."""
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, name)
        if os.path.exists(target):
            os.remove(target)
        self.call('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
        self.evaluate(f'document.getElementById({json.dumps(link)}).click()')
        deadline = time.time() + 20
        while time.time() < deadline:
            # Chromium writes a download under another name and renames it when it is complete.
            if os.path.exists(target):
                with open(target, 'rb') as f:
                    return f.read()
            time.sleep(0.05)
        return None

    def choose_file(self, path):
        before = self.paints()
        root = self.call('DOM.getDocument')['root']['nodeId']
        node = self.call('DOM.querySelector', {'nodeId': root, 'selector': '#picture'})['nodeId']
        self.call('DOM.setFileInputFiles', {'nodeId': node, 'files': [path]})
        return self.wait_for_paint_after(before)

    def close(self):
        try:
            self.call('Browser.close')
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        os.close(self.to_child)
        os.close(self.from_child)


def bmp_bytes(width=7, height=5, bits=24, compression=0, pixel_bytes=None):
    """A bottom-up bitmap with a 40-byte header; 24-bit pixels of distinct colours unless
    `pixel_bytes` gives the bytes after the headers."""
    if pixel_bytes is None:
        stride = (width * 3 + 3) & ~3
        pixel_bytes = b''
        for y in range(height):
            row = b''.join(bytes(((x * 37) & 255, (y * 59) & 255, ((x + y) * 23 + 90) & 255))
                           for x in range(width))
            pixel_bytes += row + b'\0' * (stride - len(row))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixel_bytes), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(pixel_bytes),
                       2835, 2835, 0, 0)
    return header + info + pixel_bytes


def small_bmp(path):
    """A 7x5 24-bit bottom-up bitmap of distinct colours."""
    with open(path, 'wb') as f:
        f.write(bmp_bytes())


# Pictures the plug-in does not draw, or not whole, each as the test writes it.
BAD_PICTURES = [
    ('header-only.bmp', b'BM' + b'\xff' * 10),
    ('claims-30000x30000.bmp', bmp_bytes(30000, 30000, pixel_bytes=b'\0' * 64)),
    ('half-cut.bmp', bmp_bytes(40, 30)[:54 + 40 * 30 * 3 // 2]),
    ('two-bits.bmp', bmp_bytes(8, 4, bits=2, pixel_bytes=b'\0' * 8 + b'\0' * 16)),
    ('jpeg-inside.bmp', bmp_bytes(8, 4, compression=4, pixel_bytes=b'\xff\xd8\xff\xe0' + b'\0' * 60)),
    ('zero-wide.bmp', bmp_bytes(0, 5, pixel_bytes=b'')),
    ('negative-wide.bmp', bmp_bytes(-7, 5, pixel_bytes=b'\0' * 120)),
]


def wmpreview_warning(wmpreview, work, picture, shown_as, pairs=()):
    """wmpreview's warning for `picture` with the other `pairs`, as the page words it: begun with a
    capital letter and naming the picture `shown_as`; empty for none."""
    run = subprocess.run([wmpreview, '-o', os.path.join(work, 'warning.png'),
                          f'piw_filepath={picture}'] + [f'{k}={v}' for k, v in pairs],
                         capture_output=True, text=True, check=True)
    prefix = 'wmpreview: warning: '
    lines = [line[len(prefix):] for line in run.stderr.splitlines() if line.startswith(prefix)]
    if not lines:
        return ''
    text = lines[0].replace(f'"{picture}"', f'"{shown_as}"')
    return text[0].upper() + text[1:]


def wmpreview_png(wmpreview, out, width, height, pairs, dpi=None):
    resolution = ['--dpi', str(dpi)] if dpi is not None else []
    subprocess.run([wmpreview, '--size', f'{width}x{height}', '-o', out] + resolution +
                   [f'{k}={v}' for k, v in pairs], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return read_png(out)


def page_state(tools):
    return tools.evaluate("(() => { const c = document.getElementById('preview');"
                          " return [c.width, c.height, document.getElementById('status')"
                          ".textContent, c.style.width, c.style.height]; })()")


def device_pixels(css, ratio):
    """As the page rounds: halves up."""
    return math.floor(css * ratio + 0.5)


def status_line(scaling, width, height, dpi):
    return (f'As Windows at {scaling} % display scaling shows it: {width} x {height} device pixels '
            f'at {dpi} dpi')


def dialog_canvas(dpi):
    """The settings dialog's preview canvas at `dpi`: its control is 304 x 428 pixels at 96 dpi,
    scaled as Windows scales it (halves away from zero), less its 2-pixel border, which does not
    scale."""
    return (304 * dpi + 48) // 96 - 4, (428 * dpi + 48) // 96 - 4


# The sheet's outline, as the plug-in draws it at every resolution.
SHEET_OUTLINE = (1, 1, 1)


def sheet_fraction(canvas, without):
    """The picture's width as a fraction of the sheet's: the picture lies where `canvas` differs
    from `without` (the same paint with no picture), the sheet within its outline on `without`;
    None when either is not found."""
    _, height, plain = without
    middle = [x for x, pixel in enumerate(plain[height // 2]) if pixel == SHEET_OUTLINE]
    picture = picture_box(canvas, without)
    if picture is None or len(middle) < 2:
        return None
    return (picture[2] - picture[0]) / (middle[-1] + 1 - middle[0])


def run_downloaded_settings(wmpreview, folder, text, out):
    """The PNG that the command on the downloaded settings' comment line writes for the settings
    saved in `folder`, beside the pictures they name by their file name, run from another folder
    (wmpreview takes such a name from the settings file's folder); None without the command."""
    command = re.search(rb'wmpreview -s FILE --size (\d+x\d+) --dpi (\d+)', text)
    if command is None:
        return None
    settings = os.path.join(folder, 'downloaded-settings.txt')
    elsewhere = os.path.join(folder, 'elsewhere')
    os.makedirs(elsewhere, exist_ok=True)
    with open(settings, 'wb') as f:
        f.write(text)
    subprocess.run([os.path.abspath(wmpreview), '-s', settings, '--size',
                    command.group(1).decode(), '--dpi', command.group(2).decode(), '-o', out],
                   cwd=elsewhere, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_png(out)


def check_device_pixels(port, work, wmpreview, sample):
    """At each device-pixel ratio the canvas has the ratio's device pixels and is painted at 96 dpi
    times the Windows display scaling shown (96 unless one is chosen), as wmpreview paints it at that
    size and resolution; a picture drawn once covers the share of the sheet it covers in the
    dialog's canvas at that scaling. A change of the ratio repaints at the new one, a scaling
    chosen in the form repaints at its resolution, and the downloaded settings name the command
    that paints the same pixels."""
    failures = []

    def expect(name, ok, detail=''):
        print(f'{"ok  " if ok else "FAIL"} {name}')
        if not ok:
            failures.append(f'{name}{": " + detail if detail else ""}')

    def same_as_wmpreview(name, tools, pairs, ratio, scaling):
        dpi = 96 * scaling // 100
        state = page_state(tools)
        width, height = device_pixels(150, ratio), device_pixels(212, ratio)
        expect(f'{name}: a {width}x{height} bitmap', state[:2] == [width, height], str(state))
        shown_at = [float(state[3].rstrip('px') or 0), float(state[4].rstrip('px') or 0)]
        expect(f'{name}: shown at {width / ratio}x{height / ratio} CSS pixels',
               shown_at == [width / ratio, height / ratio], str(state))
        expect(f'{name}: the status line says {scaling} % and {dpi} dpi',
               state[2] == status_line(scaling, width, height, dpi), state[2])
        if state[:2] != [width, height]:
            return
        native_pairs = [('piw_filepath', sample)] + pairs
        native = wmpreview_png(wmpreview, os.path.join(work, f'{name}.png'), width, height,
                               native_pairs, dpi)
        shown = tools.canvas()
        wrong = differences(native, shown, width, height)
        expect(f'{name}: the pixels wmpreview --size {width}x{height} --dpi {dpi} paints',
               not wrong, f'{len(wrong)} pixels differ, first {wrong[0]}' if wrong else '')
        if ('piw_repeat', 'on') in pairs:
            return
        # What a Windows user at this scaling sees: the dialog's canvas at its resolution.
        without = [('piw_size', '0') if key == 'piw_size' else (key, val)
                   for key, val in native_pairs]
        page = sheet_fraction(shown, wmpreview_png(
            wmpreview, os.path.join(work, f'{name}-without.png'), width, height, without, dpi))
        dialog_width, dialog_height = dialog_canvas(dpi)
        dialog = sheet_fraction(
            wmpreview_png(wmpreview, os.path.join(work, f'{name}-dialog.png'), dialog_width,
                          dialog_height, native_pairs, dpi),
            wmpreview_png(wmpreview, os.path.join(work, f'{name}-dialog-without.png'),
                          dialog_width, dialog_height, without, dpi))
        # Two pixels of the page's sheet, which is at most as wide as the dialog's.
        tolerance = 2 / (width - 20)
        expect(f'{name}: the picture covers the share of the sheet it covers in the dialog at '
               f'{scaling} %', page is not None and dialog is not None and
               abs(page - dialog) <= tolerance, f'page {page}, dialog {dialog}')

    for ratio, scaling, pairs in DEVICE_PIXEL_RATIOS:
        chosen = [] if scaling is None else [('scaling', str(scaling))]
        url = f'http://127.0.0.1:{port}/index.html?' + urllib.parse.urlencode(
            [('canvas', '150x212')] + chosen + [('piw_filepath', PICTURE)] + pairs)
        name = f'ratio {ratio}' + ('' if scaling is None else f' at {scaling} %')
        tools = DevTools(os.path.join(work, f'profile-dpr{ratio}-{scaling}'), url, 800, 600,
                         scale=ratio)
        try:
            expect(f'{name}: the page paints', tools.wait_for_paint_after(0))
            same_as_wmpreview(name, tools, pairs, ratio, scaling or 100)
        finally:
            tools.close()

    # The ratio changes while the page is open, twice: each change repaints at the new ratio. Then
    # a scaling is chosen in the form.
    pairs = DEVICE_PIXEL_RATIOS[0][2]
    url = f'http://127.0.0.1:{port}/index.html?' + urllib.parse.urlencode(
        [('canvas', '150x212'), ('piw_filepath', PICTURE)] + pairs)
    tools = DevTools(os.path.join(work, 'profile-dpr-change'), url, 800, 600)
    try:
        expect('a page that changes its ratio paints first', tools.wait_for_paint_after(0))
        for ratio in (1.5, 2):
            before = tools.paints()
            tools.call('Emulation.setDeviceMetricsOverride',
                       {'width': 800, 'height': 600, 'deviceScaleFactor': ratio, 'mobile': False})
            # Media queries are evaluated as a frame is rendered, and headless Chromium renders
            # none for an idle page of its own accord: a screenshot asks for one.
            tools.call('Page.captureScreenshot')
            expect(f'a change to ratio {ratio} repaints', tools.wait_for_paint_after(before))
            same_as_wmpreview(f'changed to ratio {ratio}', tools, pairs, ratio, 100)
        expect('choosing 150 % display scaling repaints', tools.set_control('scaling', '150'))
        same_as_wmpreview('ratio 2, 150 % chosen', tools, pairs, 2, 150)
        query = tools.evaluate('location.search')
        expect('the query string holds the scaling', 'scaling=150' in query, query)
        folder = os.path.join(work, 'downloads-at-150')
        os.makedirs(folder, exist_ok=True)
        shutil.copy(sample, os.path.join(folder, 'watermark.bmp'))
        text = tools.download('save_settings', folder, 'watermark-preview.txt')
        rendered = None if text is None else run_downloaded_settings(
            wmpreview, folder, text, os.path.join(folder, 'rendered.png'))
        shown = tools.canvas()
        wrong = ['no command'] if rendered is None else differences(rendered, shown, *shown[:2])
        expect('at 150 % on ratio 2 the downloaded settings\' command paints the page\'s pixels',
               not wrong and rendered[:2] == shown[:2],
               f'{len(wrong)} pixels differ, first {wrong[0]}' if wrong else str(rendered[:2]))
    finally:
        tools.close()
    return failures


def check_controls(port, work, wmpreview, sample):
    """The form drives the canvas: a control's change, a chosen picture, a bad picture."""
    failures = []
    width, height = 300, 424
    pairs = A4 + [('piw_size', '1500'), ('piw_position', 'center')]
    url = page_url(port, width, height, [('piw_filepath', PICTURE)] + pairs)
    tools = DevTools(os.path.join(work, 'profile-cdp'), url, 640, 480)

    def expect(name, ok, detail=''):
        print(f'{"ok  " if ok else "FAIL"} {name}')
        if not ok:
            failures.append(f'{name}{": " + detail if detail else ""}')

    def same_as(name, native_pairs):
        native = wmpreview_png(wmpreview, os.path.join(work, name + '.png'), width, height,
                               native_pairs)
        wrong = differences(native, tools.canvas(), width, height)
        expect(name, not wrong, f'{len(wrong)} pixels differ, first {wrong[0]}' if wrong else '')

    try:
        expect('the page paints when it opens', tools.wait_for_paint_after(0))
        name = tools.text('picture_name')
        expect('the page names the sample picture', name == 'watermark.bmp (the sample)', name)
        before = tools.canvas()
        expect('a changed position repaints', tools.set_control('piw_position', 'bottomleft'))
        expect('the canvas changed', tools.canvas()[2] != before[2])
        query = tools.evaluate('location.search')
        expect('the query string holds the new position', 'piw_position=bottomleft' in query, query)
        same_as('position bottomleft as wmpreview',
                [('piw_filepath', sample)] + A4 + [('piw_size', '1500'),
                                                    ('piw_position', 'bottomleft')])
        picture = os.path.join(work, 'colours.bmp')
        small_bmp(picture)
        expect('a chosen picture repaints', tools.choose_file(picture))
        same_as('the chosen picture as wmpreview',
                A4 + [('piw_size', '1500'), ('piw_position', 'bottomleft'),
                      ('piw_filepath', picture)])
        name = tools.text('picture_name')
        expect('the page names the chosen picture', name == 'colours.bmp', name)
        note = tools.text('picture_note')
        expect('a good picture gets no warning', note == '', note)
        with_picture = tools.canvas()
        # The settings download, saved beside the picture it names and run by wmpreview, and the
        # PNG download: both are the pixels the page shows.
        shown = tools.canvas()
        text = tools.download('save_settings', os.path.join(work, 'downloads'),
                              'watermark-preview.txt')
        expect('the settings download is saved', text is not None)
        if text is not None:
            expect('the settings name the picture by its file name',
                   b'\npiw_filepath=colours.bmp\n' in text, text.decode(errors='replace'))
            rendered = run_downloaded_settings(wmpreview, work, text,
                                               os.path.join(work, 'from-downloaded-settings.png'))
            wrong = ['no command'] if rendered is None else differences(rendered, shown, width,
                                                                        height)
            expect('the command on the downloaded settings\' comment line paints the page\'s '
                   'pixels', not wrong,
                   f'{len(wrong)} pixels differ, first {wrong[0]}' if wrong else '')
        png = tools.download('save_png', os.path.join(work, 'downloads'), 'watermark-preview.png')
        expect('the PNG download is saved', png is not None)
        if png is not None:
            saved = os.path.join(work, 'downloaded.png')
            with open(saved, 'wb') as f:
                f.write(png)
            saved_image = read_png(saved)
            wrong = differences(saved_image, shown, width, height)
            expect('the PNG download holds the canvas\'s pixels',
                   saved_image[:2] == (width, height) and not wrong,
                   f'{saved_image[:2]}, {len(wrong)} pixels differ' if wrong else str(saved_image[:2]))
        for file_name, data in BAD_PICTURES:
            bad = os.path.join(work, file_name)
            with open(bad, 'wb') as f:
                f.write(data)
            expect(f'a bad picture ({file_name}) repaints', tools.choose_file(bad))
            note = tools.text('picture_note')
            want = wmpreview_warning(wmpreview, work, bad, file_name)
            expect(f'{file_name}: wmpreview\'s warning', want != '' and note == want,
                   f'page: {note!r}, wmpreview: {want!r}')
            same_as(f'{file_name}: the sheet as wmpreview paints it',
                    A4 + [('piw_size', '1500'), ('piw_position', 'bottomleft'),
                          ('piw_filepath', bad)])
        expect('the bad picture is not drawn', tools.canvas()[2] != with_picture[2])
        expect('the page stays usable after a bad picture', tools.set_control('piw_size', '80'))
        missing = '/nowhere/missing.bmp'
        expect('a page naming a missing picture paints',
               tools.open(page_url(port, width, height, A4 + [('piw_filepath', missing)])))
        note = tools.text('picture_note')
        want = wmpreview_warning(wmpreview, work, missing, missing)
        expect('a missing picture: wmpreview\'s warning', want != '' and note == want,
               f'page: {note!r}, wmpreview: {want!r}')
    finally:
        tools.close()
    return failures


def page_table(tools):
    """The hosts' settings table, as the page's module gives it."""
    return json.loads(tools.evaluate('instance.UTF8ToString(instance._wmp_settings_table())'))


def options(tools, element):
    return tools.evaluate(f"[...document.getElementById({json.dumps(element)}).options]"
                          ".map((o) => o.textContent)")


def label_of(tools, element):
    return tools.evaluate(f"document.querySelector('label[for={element}]').textContent")


# Text a box refuses, the note beside it, and the value the preview keeps meanwhile: the boxes
# hold a Custom paper of 215.9 x 279.4 mm, 150 % and offsets of 0.5 and 0 inches when each is typed.
REFUSED_INPUT = [
    ('documentsize_x', 'abc',
     'Width takes a number of millimetres from 1 to 5000; the preview keeps 215.9.'),
    ('documentsize_x', '',
     'Width takes a number of millimetres from 1 to 5000; the preview keeps 215.9.'),
    ('documentsize_x', '-50',
     'Width takes a number of millimetres from 1 to 5000; the preview keeps 215.9.'),
    ('documentsize_y', '1,2,3',
     'Height takes a number of millimetres from 1 to 5000; the preview keeps 279.4.'),
    ('piw_size', '-5', 'Size takes a number of percent from 0 to 1000; the preview keeps 150.'),
    ('piw_size', '5000', 'Size takes a number of percent from 0 to 1000; the preview keeps 150.'),
    ('piw_positionx_inch', '200',
     'Offset right takes a number of inches from -100 to 100; the preview keeps 0.5.'),
]
# A key typed into a box that cannot hold it: refused as it is typed, as the dialog's boxes do.
REFUSED_KEYS = [
    ('documentsize_x', 'x', 'Width takes only digits and a decimal point (millimetres).'),
    ('piw_size', '.', 'Size takes only digits (percent).'),
    ('piw_positiony_inch', 'e',
     'Offset down takes only digits, a minus sign and a decimal point (inches).'),
]


def check_form(port, work, wmpreview, sample):
    """The form is made from the hosts' settings table and behaves as the dialog: the paper always
    named, the boxes following the paper chosen and Custom keeping the size last shown, Tile
    disabling the anchor and the offsets; a box refuses what is no number in its range with a note
    beside it while the preview keeps the last good value; a picture drawn at no size is said so;
    a long file name leaves the preview where it is."""
    failures = []
    width, height = 300, 424

    def expect(name, ok, detail=''):
        print(f'{"ok  " if ok else "FAIL"} {name}')
        if not ok:
            failures.append(f'{name}{": " + detail if detail else ""}')

    def same_as(name, native_pairs):
        native = wmpreview_png(wmpreview, os.path.join(work, 'form.png'), width, height,
                               [('piw_filepath', sample)] + native_pairs, 96)
        wrong = differences(native, tools.canvas(), width, height)
        expect(name, not wrong, f'{len(wrong)} pixels differ, first {wrong[0]}' if wrong else '')

    def boxes(*elements):
        return [tools.property(e, 'value') for e in elements]

    def enabled(*elements):
        return [not tools.property(e, 'disabled') for e in elements]

    def url(pairs):
        return f'http://127.0.0.1:{port}/index.html?' + urllib.parse.urlencode(
            [('piw_filepath', PICTURE)] + pairs)

    tools = DevTools(os.path.join(work, 'profile-form'), url([('piw_size', '1500')]), 1280, 800)
    try:
        # Without both paper sizes the page names A4, as the dialog does.
        expect('a page without paper sizes paints', tools.wait_for_paint_after(0))
        table = page_table(tools)
        papers = [p['name'] for p in table['papers']] + [table['custom_label']]
        expect('the paper list is the table\'s, A6 and Custom among them',
               options(tools, 'paper') == papers and 'A6' in papers, str(options(tools, 'paper')))
        anchors = [a['label'] for a in table['anchors']] + [table['custom_label']]
        expect('the anchor list is the table\'s', options(tools, 'piw_position') == anchors,
               str(options(tools, 'piw_position')))
        labels = [label_of(tools, n['key']) for n in table['numbers']]
        expect('each number box is labelled with its unit, "Width (mm)" first',
               labels == [n['label_with_unit'] for n in table['numbers']] and
               labels[0] == 'Width (mm)', str(labels))
        size = next(n for n in table['numbers'] if n['key'] == 'piw_size')
        expect('the size slider ends at the table\'s slider maximum',
               tools.property('piw_size_range', 'max') ==
               str(size['slider_maximum'] // 10 ** size['decimals']),
               tools.property('piw_size_range', 'max'))
        expect('the heading says what the page is',
               tools.evaluate("document.querySelector('h1').textContent") == 'Watermark preview')
        expect('no sizes: A4 is named and shown, 210 x 297',
               tools.property('paper', 'value') == 'A4' and
               boxes('documentsize_x', 'documentsize_y') == ['210', '297'],
               str(boxes('paper', 'documentsize_x', 'documentsize_y')))
        same_as('no sizes: the A4 sheet is painted', A4 + [('piw_size', '1500')])
        expect('choosing Letter repaints', tools.set_control('paper', 'Letter'))
        expect('Letter shows 215.9 x 279.4',
               boxes('documentsize_x', 'documentsize_y') == ['215.9', '279.4'],
               str(boxes('documentsize_x', 'documentsize_y')))
        letter = [('documentsize_x', '21590'), ('documentsize_y', '27940')]
        same_as('Letter is painted', letter + [('piw_size', '1500')])
        expect('the sizes are typed for Custom paper only',
               enabled('documentsize_x', 'documentsize_y') == [False, False])
        expect('choosing Custom repaints', tools.set_control('paper', 'custom'))
        expect('Custom starts from the size last shown',
               boxes('documentsize_x', 'documentsize_y') == ['215.9', '279.4'] and
               enabled('documentsize_x', 'documentsize_y') == [True, True],
               str(boxes('documentsize_x', 'documentsize_y')))
        same_as('Custom paints the size last shown', letter + [('piw_size', '1500')])
        # Tile: no anchor, no offsets, whatever the anchor.
        anchor_and_offsets = ('piw_position', 'piw_positionx_inch', 'piw_positiony_inch')
        expect('the Custom anchor repaints', tools.set_control('piw_position', 'custom'))
        expect('the Custom anchor takes offsets',
               enabled(*anchor_and_offsets) == [True, True, True])
        expect('tiling repaints', tools.set_checked('piw_repeat', True))
        expect('Tile disables the anchor and the offsets',
               enabled(*anchor_and_offsets) == [False, False, False],
               str(enabled(*anchor_and_offsets)))
        expect('tiling no more repaints', tools.set_checked('piw_repeat', False))
        expect('without Tile the anchor and the offsets are back',
               enabled(*anchor_and_offsets) == [True, True, True])
        expect('an offset of 0.5 in repaints', tools.set_control('piw_positionx_inch', '0.5'))
        good = letter + [('piw_size', '1500'), ('piw_position', 'custom'),
                         ('piw_positionx_inch', '500'), ('piw_positiony_inch', '0')]
        native = wmpreview_png(wmpreview, os.path.join(work, 'form-good.png'), width, height,
                               [('piw_filepath', sample)] + good, 96)
        for element, typed, note in REFUSED_INPUT:
            name = f'{element} "{typed}"'
            good_text = tools.property(element, 'value')
            expect(f'{name}: repaints', tools.set_control(element, typed))
            shown = tools.text(f'{element}_note')
            expect(f'{name}: the note says what the box takes', shown == note, repr(shown))
            box, beside = tools.rect(element), tools.rect(f'{element}_note')
            expect(f'{name}: the note stands right under the box',
                   0 <= beside[1] - box[3] <= 12 and beside[3] > beside[1], f'{box}, {beside}')
            wrong = differences(native, tools.canvas(), width, height)
            expect(f'{name}: the canvas keeps the last good paint', not wrong,
                   f'{len(wrong)} pixels differ, first {wrong[0]}' if wrong else '')
            expect(f'{name}: typing the good value again repaints',
                   tools.set_control(element, good_text))
            expect(f'{name}: the good value clears the note',
                   tools.text(f'{element}_note') == '', tools.text(f'{element}_note'))
        for element, key, note in REFUSED_KEYS:
            before = tools.property(element, 'value')
            tools.type_key(element, key)
            expect(f'{element}: "{key}" typed is refused, the box is as it was',
                   tools.property(element, 'value') == before, tools.property(element, 'value'))
            expect(f'{element}: "{key}" typed: the note says what the box takes',
                   tools.text(f'{element}_note') == note, tools.text(f'{element}_note'))
        same_as('the refused keys leave the paint', good)
        # A picture drawn at no size is said so, in wmpreview's words.
        expect('a size of 0 repaints', tools.set_control('piw_size', '0'))
        want = wmpreview_warning(wmpreview, work, sample, sample, [('piw_size', '0')])
        shown = tools.text('size_note')
        expect('a size of 0: wmpreview\'s warning', want != '' and shown == want,
               f'page: {shown!r}, wmpreview: {want!r}')
        expect('a page without piw_size paints', tools.open(url(A4)))
        expect('without piw_size the size box shows 0 and the note is there',
               tools.property('piw_size', 'value') == '0' and tools.text('size_note') == want,
               f'{tools.property("piw_size", "value")!r}, {tools.text("size_note")!r}')
        # The preview stays where it is whatever the picture's name.
        picture = os.path.join(work, 'colours-form.bmp')
        small_bmp(picture)
        expect('a short picture name repaints', tools.choose_file(picture))
        where = [tools.rect('preview'), tools.rect('settings')]
        long_name = os.path.join(work, 'a-picture-with-a-long-name-' + 'x' * 160 + '.bmp')
        shutil.copy(picture, long_name)
        expect('a long picture name repaints', tools.choose_file(long_name))
        expect('the long name is shown', tools.text('picture_name') == os.path.basename(long_name))
        now = [tools.rect('preview'), tools.rect('settings')]
        expect('a long picture name moves neither the preview nor the form', now == where,
               f'before {where}, after {now}')
    finally:
        tools.close()
    return failures


# The default page on a phone's screen (the phone's browser honouring the page's viewport) and on a
# desktop's: the canvas has each device's pixels, the picture the same share of the sheet.
SHEET_SHARE_DEVICES = [('phone', 390, 844, 3, True), ('desktop', 1280, 800, 1, False)]


def check_sheet_share(port, work):
    """The page's look does not depend on the device: by default the picture covers the same
    share of the sheet at a device scale of 3 as at 1, measured on the canvas."""
    failures = []
    shares = {}

    def expect(name, ok, detail=''):
        print(f'{"ok  " if ok else "FAIL"} {name}')
        if not ok:
            failures.append(f'{name}{": " + detail if detail else ""}')

    for name, width, height, scale, mobile in SHEET_SHARE_DEVICES:
        tools = DevTools(os.path.join(work, f'profile-share-{name}'), 'about:blank', width, height)
        try:
            tools.call('Emulation.setDeviceMetricsOverride',
                       {'width': width, 'height': height, 'deviceScaleFactor': scale,
                        'mobile': mobile})
            expect(f'{name}: the page paints',
                   tools.open(f'http://127.0.0.1:{port}/index.html'))
            shown = tools.canvas()
            expect(f'{name}: the canvas has the device\'s pixels',
                   shown[:2] == (300 * scale, 424 * scale), str(shown[:2]))
            expect(f'{name}: a size of 0 repaints', tools.set_control('piw_size', '0'))
            shares[name] = sheet_fraction(shown, tools.canvas())
            expect(f'{name}: the picture is measured on the sheet: {shares[name]}',
                   shares[name] is not None)
        finally:
            tools.close()
    phone, desktop = shares.get('phone'), shares.get('desktop')
    # Two pixels of the desktop's sheet, 279 pixels wide.
    expect('the picture covers the same share of the sheet on the phone as on the desktop',
           phone is not None and desktop is not None and abs(phone - desktop) <= 2 / 279,
           f'phone {phone}, desktop {desktop}')
    return failures


def picture_box(canvas, without):
    """(left, top, right, bottom) of the pixels that differ from the canvas `without` the
    picture; None when none do."""
    _, _, rows = canvas
    _, _, plain = without
    cells = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
             if pixel != plain[y][x]]
    if not cells:
        return None
    xs, ys = [c[0] for c in cells], [c[1] for c in cells]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def check_units(port, work):
    """The size box is in percent of the picture's own size, the offset boxes in inches on the
    paper: measured on the canvas of an A4 sheet, whose 11.69 inches span 394 of its 424 rows."""
    failures = []
    width, height = 300, 424
    pixels_per_inch = (height - 30) / (29700 / 2540)

    def expect(name, ok, detail=''):
        print(f'{"ok  " if ok else "FAIL"} {name}')
        if not ok:
            failures.append(f'{name}{": " + detail if detail else ""}')

    url = page_url(port, width, height, A4 + [('piw_size', '0'), ('piw_position', 'custom')])
    tools = DevTools(os.path.join(work, 'profile-units'), url, 640, 480)
    try:
        expect('the page for the units paints', tools.wait_for_paint_after(0))
        picture = os.path.join(work, 'colours-units.bmp')
        small_bmp(picture)
        expect('the picture for the units is chosen', tools.choose_file(picture))
        without = tools.canvas()
        expect('a size of 1000 % repaints', tools.set_control('piw_size', '1000'))
        at_centre = picture_box(tools.canvas(), without)
        query = tools.evaluate('location.search')
        expect('1000 % is piw_size 10000', 'piw_size=10000' in query, query)
        if at_centre:
            # The 7 x 5 picture at ten times its size at 96 dpi: 70 / 96 of an inch wide.
            drawn = at_centre[2] - at_centre[0]
            want = 70 / 96 * pixels_per_inch
            expect(f'1000 % draws the picture {want:.1f} pixels wide', abs(drawn - want) <= 1,
                   f'{drawn} pixels')
        expect('1000 % draws the picture', at_centre is not None)
        moves = [('piw_positionx_inch', '1', 'piw_positionx_inch=1000', (pixels_per_inch, 0)),
                 ('piw_positiony_inch', '0.5', 'piw_positiony_inch=500', (pixels_per_inch, pixels_per_inch / 2))]
        for control, inches, pair, (right, down) in moves:
            expect(f'{control} {inches} repaints', tools.set_control(control, inches))
            query = tools.evaluate('location.search')
            expect(f'{control} {inches} in is {pair}', pair in query, query)
            moved = picture_box(tools.canvas(), without)
            if at_centre and moved:
                shift = (moved[0] - at_centre[0], moved[1] - at_centre[1])
                expect(f'{control} {inches} in moves the picture {right:.1f} right and '
                       f'{down:.1f} down', abs(shift[0] - right) <= 1 and abs(shift[1] - down) <= 1,
                       f'moved {shift}')
            else:
                expect(f'{control} {inches} in leaves the picture on the sheet', False)
    finally:
        tools.close()
    return failures


# The page's layout at a phone's window (the phone's browser honouring the page's viewport) and
# at a desktop's.
LAYOUTS = [('phone', 390, 844, 3, True), ('desktop', 1024, 768, 1, False)]


def check_layout(port, work):
    """On a phone the preview comes first and lies within the screen's width, the controls under
    it, each label on one line and nothing wider than the screen; on a desktop the controls stand
    left of the preview, which keeps its size."""
    failures = []

    def expect(name, ok, detail=''):
        print(f'{"ok  " if ok else "FAIL"} {name}')
        if not ok:
            failures.append(f'{name}{": " + detail if detail else ""}')

    url = f'http://127.0.0.1:{port}/index.html'
    for name, width, height, scale, mobile in LAYOUTS:
        tools = DevTools(os.path.join(work, f'profile-{name}'), 'about:blank', width, height)
        try:
            tools.call('Emulation.setDeviceMetricsOverride',
                       {'width': width, 'height': height, 'deviceScaleFactor': scale,
                        'mobile': mobile})
            expect(f'{name}: the page paints', tools.open(url))
            page = json.loads(tools.evaluate("""JSON.stringify((() => {
                const box = (e) => { const r = e.getBoundingClientRect();
                  return [r.left, r.top, r.right, r.bottom]; };
                const root = document.documentElement;
                // A label's text gives one rectangle for each line it takes.
                const lines = [...document.querySelectorAll('fieldset > label')].map((l) => {
                  const text = document.createRange();
                  text.selectNodeContents(l);
                  return [l.textContent, text.getClientRects().length]; });
                return { viewport: root.clientWidth, scrolled: root.scrollWidth,
                         canvas: box(document.getElementById('preview')),
                         form: box(document.getElementById('settings')), lines };
              })())"""))
            canvas, form = page['canvas'], page['form']
            if mobile:
                expect(f'{name}: the page is laid out {width} CSS pixels wide',
                       page['viewport'] == width, str(page['viewport']))
                expect(f'{name}: nothing is wider than the screen',
                       page['scrolled'] <= page['viewport'], str(page['scrolled']))
                expect(f'{name}: the preview lies within the screen\'s width',
                       canvas[0] >= 0 and canvas[2] <= page['viewport'], str(canvas))
                expect(f'{name}: the preview comes before the controls', canvas[3] <= form[1],
                       f'preview {canvas}, controls {form}')
                wrapped = [text for text, count in page['lines'] if count != 1]
                expect(f'{name}: each label stays on one line', not wrapped, str(wrapped))
            else:
                expect(f'{name}: the controls stand left of the preview',
                       form[2] <= canvas[0] and canvas[1] < form[3],
                       f'preview {canvas}, controls {form}')
                expect(f'{name}: the preview keeps its 300 x 424 CSS pixels',
                       [canvas[2] - canvas[0], canvas[3] - canvas[1]] == [300, 424], str(canvas))
        finally:
            tools.close()
    return failures


# Golden scenes without a picture: the DLL's pixels under the real GDI.
GOLDEN = [
    ('no_settings_200x150', 200, 150, [('jobtype', 'print')]),
    ('landscape_without_size_200x150', 200, 150, [('orientation', 'landscape')]),
    ('only_x_size_landscape_200x150', 200, 150,
     [('documentsize_x', '21000'), ('orientation', 'landscape')]),
    ('a4_two_pages_per_sheet_200x150', 200, 150,
     [('documentsize_x', '21000'), ('documentsize_y', '29700'), ('layout', '2pagespersheet')]),
    ('a4_200x150', 200, 150, [('documentsize_x', '21000'), ('documentsize_y', '29700')]),
    ('a4_landscape_200x150', 200, 150,
     [('documentsize_x', '21000'), ('documentsize_y', '29700'), ('orientation', 'landscape')]),
]

# With the sample picture: the page's built-in copy against wmpreview reading the source tree's.
A4 = [('documentsize_x', '21000'), ('documentsize_y', '29700')]
PICTURE = '/sample/watermark.bmp'
AGAINST_WMPREVIEW = [
    ('sample_center', 300, 424, A4 + [('piw_size', '2000'), ('piw_position', 'center')]),
    ('sample_tiled', 300, 424, A4 + [('piw_size', '700'), ('piw_repeat', 'on')]),
    ('letter_landscape_topright', 320, 240,
     [('documentsize_x', '21590'), ('documentsize_y', '27940'), ('orientation', 'landscape'),
      ('piw_size', '1500'), ('piw_position', 'topright')]),
    ('custom_offset_fraction', 211, 157,
     A4 + [('layout', '6pagespersheet'), ('piw_size', '1234.5'), ('piw_position', 'custom'),
           ('piw_positionx_inch', '150.5'), ('piw_positiony_inch', '-75')]),
    ('bottomcenter_per_logical_page', 150, 212,
     A4 + [('layout', '2pagespersheet'), ('piw_perlogicalpage', 'on'), ('piw_size', '900'),
           ('piw_position', 'bottomcenter')]),
]

# The page at a device-pixel ratio, and a Windows display scaling chosen in its query (None: the
# default, 100 %): the canvas's bitmap is the preview at the ratio's size in device pixels, painted
# at 96 dpi times the scaling, as wmpreview paints it at that size and resolution.
DEVICE_PIXEL_RATIOS = [
    (1, None, A4 + [('piw_size', '2000'), ('piw_position', 'center')]),
    (1.25, None, A4 + [('piw_size', '1000'), ('piw_position', 'custom'),
                       ('piw_positionx_inch', '150'), ('piw_positiony_inch', '-75')]),
    (2, None, A4 + [('piw_size', '700'), ('piw_repeat', 'on')]),
    (3, None, A4 + [('piw_size', '2000'), ('piw_position', 'center')]),
    (1, 125, A4 + [('piw_size', '2000'), ('piw_position', 'center')]),
    (2, 150, A4 + [('piw_size', '1000'), ('piw_position', 'custom'),
                   ('piw_positionx_inch', '150'), ('piw_positiony_inch', '-75')]),
    (1.5, 200, A4 + [('piw_size', '2000'), ('piw_position', 'center')]),
    (1, 200, A4 + [('piw_size', '700'), ('piw_repeat', 'on')]),
]

# The settings of docs/using.md's picture of the whole page (docs/web-page.png).
GUIDE_PAGE = A4 + [('piw_filepath', PICTURE), ('piw_size', '1500'), ('piw_position', 'topright')]


def main():
    web_dir, wmpreview, golden_dir, sample = sys.argv[1:5]
    failures = []
    work = tempfile.mkdtemp(prefix='wmp-web-test-')
    server = serve(web_dir)
    port = server.server_address[1]
    profile = os.path.join(work, 'profile')
    try:
        for name, width, height, pairs in GOLDEN:
            shot = screenshot(port, profile, os.path.join(work, name + '.png'), width, height, pairs)
            wrong = differences(read_png(os.path.join(golden_dir, name + '.png')), shot, width, height)
            print(f'{"ok  " if not wrong else "FAIL"} golden {name}')
            failures += [f'golden {name}: {len(wrong)} pixels differ, first {wrong[0]}'] if wrong else []
        for name, width, height, pairs in AGAINST_WMPREVIEW:
            native = os.path.join(work, name + '-wmpreview.png')
            subprocess.run([wmpreview, '--size', f'{width}x{height}', '-o', native,
                            f'piw_filepath={sample}'] + [f'{k}={v}' for k, v in pairs],
                           check=True, stdout=subprocess.DEVNULL)
            page_pairs = [('piw_filepath', PICTURE)] + pairs
            shot = screenshot(port, profile, os.path.join(work, name + '.png'), width, height,
                              page_pairs)
            wrong = differences(read_png(native), shot, width, height)
            print(f'{"ok  " if not wrong else "FAIL"} wmpreview {name}')
            failures += [f'wmpreview {name}: {len(wrong)} pixels differ, first {wrong[0]}'] if wrong else []
        # A trap in the module ends the call; a new instance paints the same settings.
        name, width, height, pairs = AGAINST_WMPREVIEW[0]
        page_pairs = [('piw_filepath', PICTURE)] + pairs
        text = dom(port, profile, width, height, page_pairs, [('selftest', 'trap')])
        restarted = 'data-state="restarted"' in text and 'a new instance of the module' in text
        shot = screenshot(port, profile, os.path.join(work, 'after-trap.png'), width, height,
                          page_pairs, [('selftest', 'trap')])
        wrong = differences(read_png(os.path.join(work, name + '-wmpreview.png')), shot, width, height)
        print(f'{"ok  " if restarted and not wrong else "FAIL"} a trap ends the call, a new instance paints')
        if not restarted:
            failures.append('after a trap the page does not say a new instance took over')
        if wrong:
            failures.append(f'after a trap: {len(wrong)} pixels differ, first {wrong[0]}')
        failures += check_controls(port, work, wmpreview, sample)
        failures += check_units(port, work)
        failures += check_layout(port, work)
        failures += check_form(port, work, wmpreview, sample)
        failures += check_sheet_share(port, work)
        failures += check_device_pixels(port, work, wmpreview, sample)
        # docs/using.md's picture of the whole page, when asked for.
        if os.environ.get('WMP_WEB_PAGE_SCREENSHOT'):
            url = f'http://127.0.0.1:{port}/index.html?' + urllib.parse.urlencode(GUIDE_PAGE)
            subprocess.run(chromium_command(profile) + ['--window-size=920,640',
                           f'--screenshot={os.environ["WMP_WEB_PAGE_SCREENSHOT"]}', url],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60)
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
