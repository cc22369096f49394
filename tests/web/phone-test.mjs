// The browser build played in headless Chromium as a phone (390x844 CSS pixels at a pixel ratio
// of 3, touch): a first start in Germany through the consent panel, the menu and a level, then a
// reload that must remember the choices. Its log lines must be the desktop's for the same steps,
// and its pictures the desktop gl renderer's, within the bounds the backend comparison allows.
//
// The desktop reference is made at test time, by the sceneplay of the same tree, with the taps
// where and when the browser made them: a committed reference would go stale with every change
// of a log line or a layout, and could not follow the browser's timing.
//
// node tests/web/phone-test.mjs [--build build/web] [--sceneplay FILE] [--chromium FILE]
//                               [--out build/web-test] [--screens DIR] [--timeout SECONDS]

import { spawn } from 'node:child_process';
import { accessSync, constants, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { createRequire } from 'node:module';

import { alike, comparePictures, decodePicture, describe, differencePng, readPicture } from './pictures.mjs';
import { geoAnswer, startGeoServer, startStaticServer } from './servers.mjs';

const require = createRequire(import.meta.url);
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch {
  fail('puppeteer-core is not installed: run npm ci --ignore-scripts in the repository (scripts/install-deps.sh does)');
}

// The phone, and the desktop run that stands for it: the screen is the CSS size times the ratio,
// the density 160 dpi per unit of ratio.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SCREEN = `${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`;
const DPI = 160 * PHONE.deviceScaleFactor;
// Settings both runs share; a fixed date and language make the runs repeat exactly.
const COUNTRY = { code: 'DE', longitude: '9', latitude: '51' };
const SETTINGS = { language: 'en', date: '2024-06-01' };
// The globe's marker eases toward the country and rests within about 1.5 s; pictures are taken
// after it rests, so the frame no longer depends on the frame times that led there.
const SETTLE_SECONDS = 3;

const CHROMIUM_FLAGS = [
  '--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
];

function fail(message) {
  console.error(`web test: ${message}`);
  process.exit(1);
}

function parseArguments(argv) {
  const options = {
    build: 'build/web',
    sceneplay: process.env.SCENEPLAY ?? '',
    chromium: process.env.CHROMIUM ?? '',
    out: 'build/web-test',
    screens: '',
    timeout: 60,
  };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i].replace(/^--/, '');
    if (!argv[i].startsWith('--') || !(name in options)) fail(`unknown argument '${argv[i]}' (see the head of ${import.meta.url.replace(/^file:\/\//, '')})`);
    if (i + 1 >= argv.length) fail(`${argv[i]} needs a value`);
    options[name] = argv[++i];
  }
  options.timeout = Number(options.timeout);
  if (!(options.timeout > 0)) fail('--timeout takes a number of seconds above 0');
  return options;
}

function findOnPath(names) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      const file = join(folder, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  return '';
}

function findPrograms(options) {
  const chromium = options.chromium || findOnPath(['chromium', 'chromium-browser']);
  if (!chromium) fail('no chromium on PATH: install it (scripts/install-deps.sh does) or name it with --chromium or CHROMIUM');
  try {
    accessSync(chromium, constants.X_OK);
  } catch {
    fail(`no chromium to run at ${chromium}`);
  }
  const sceneplay = options.sceneplay ||
    ['build/test/app/sceneplay', 'build/release/app/sceneplay'].find((f) => existsSync(f)) || '';
  if (!sceneplay || !existsSync(sceneplay)) fail('no desktop sceneplay to compare with: build the test preset or name it with --sceneplay or SCENEPLAY');
  if (!existsSync(join(options.build, 'index.html'))) fail(`no page at ${join(options.build, 'index.html')}: build it with scripts/web.sh`);
  return { chromium, sceneplay: resolve(sceneplay) };
}

// -- The report ------------------------------------------------------------------------------

const results = [];
function check(ok, what, detail = '') {
  results.push({ ok, what, detail });
  console.log(`${ok ? 'ok' : 'not ok'} - ${what}${detail && !ok ? `\n    ${detail.replace(/\n/g, '\n    ')}` : ''}`);
  return ok;
}

/** The first line where two logs part, with a little of what came before. */
function logDifference(expected, actual) {
  const n = Math.max(expected.length, actual.length);
  for (let i = 0; i < n; ++i) {
    if (expected[i] !== actual[i]) {
      const from = Math.max(0, i - 3);
      const show = (lines) => lines.slice(from, i + 3).map((l, k) => `${from + k + 1}: ${JSON.stringify(l)}`).join('\n');
      return `they part at line ${i + 1}\ndesktop:\n${show(expected)}\nbrowser:\n${show(actual)}`;
    }
  }
  return '';
}

// -- The browser side ------------------------------------------------------------------------

class Phone {
  constructor(page, timeoutSeconds) {
    this.page = page;
    this.timeout = timeoutSeconds * 1000;
    /** Log lines (info and warning) since the last navigation, in the order the page wrote them. */
    this.lines = [];
    /** What the program said on console.error, and the page's uncaught errors. */
    this.errors = [];
    // The page's own console calls only: the browser's messages (a GL driver's, a missing
    // icon's) come through another channel and are no log lines of the game.
    this.session = null;
  }

  async attach() {
    this.session = await this.page.createCDPSession();
    this.session.on('Runtime.consoleAPICalled', (event) => {
      const text = event.args.map((a) => (a.type === 'string' ? a.value : a.description ?? String(a.value))).join(' ');
      if (event.type === 'log' || event.type === 'info' || event.type === 'warning') this.lines.push(text);
      else if (event.type === 'error') this.errors.push(text);
    });
    await this.session.send('Runtime.enable');
    this.page.on('pageerror', (error) => this.errors.push(`uncaught: ${error.message}`));
  }

  /** Waits until `body`, run in the page with `sp` (the game's handle) and `arg`, gives a value; a failed game or a wait that runs out fails with what the page last said. */
  async until(what, body, arg) {
    try {
      const handle = await this.page.waitForFunction(
        (source, a) => {
          const sp = window.sceneplay;
          if (sp && sp.status === 'failed') return { failed: sp.error ?? 'failed' };
          const value = new Function('sp', 'arg', source)(sp, a);
          return value ? { value } : false;
        },
        { timeout: this.timeout, polling: 50 }, body, arg);
      const result = await handle.jsonValue();
      if (result.failed) throw new Error(`the page failed: ${result.failed}`);
      return result.value;
    } catch (error) {
      const last = this.lines.slice(-8).map((l) => `  log: ${l}`).join('\n');
      const errors = this.errors.slice(-5).map((l) => `  error: ${l}`).join('\n');
      throw new Error(`waiting for ${what}: ${error.message}\n${last}\n${errors}`);
    }
  }

  snapshot() {
    return this.page.evaluate(() => window.sceneplay.snapshot());
  }

  /** Waits for `predicate()` on this side (the servers, the lines read so far). */
  async poll(what, predicate) {
    const deadline = Date.now() + this.timeout;
    for (;;) {
      const value = predicate();
      if (value) return value;
      if (Date.now() > deadline) {
        throw new Error(`waiting for ${what}; the log so far:\n${this.lines.join('\n')}\n${this.errors.join('\n')}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  untilLine(prefix) {
    return this.poll(`a log line starting "${prefix}"`, () => this.lines.find((l) => l.startsWith(prefix)));
  }

  /** Until the game's time has reached `seconds` and two more frames are on the screen. */
  async untilTime(seconds) {
    const frames = await this.until(`game time ${seconds.toFixed(2)} s`,
      'const s = sp.snapshot(); return s.time >= arg ? sp.framesDrawn() : 0;', seconds);
    await this.until('two more frames drawn', 'return sp.framesDrawn() >= arg + 2;', frames);
  }

  async untilScene(scene) {
    await this.until(`the scene ${scene}`, 'return sp.status === "running" && sp.snapshot().scene === arg;', scene);
  }

  /** An interactable control whose centre a tap reaches (nothing drawn over it). */
  async control(suffix) {
    return this.until(`a control at .../${suffix}`,
      'return sp.snapshot().controls.find((c) => (c.path === arg || c.path.endsWith("/" + arg)) && c.interactable && c.hit !== false);', suffix);
  }

  /** A tap at the control's centre; returns what the desktop script needs to tap the same point. */
  async tap(suffix) {
    const control = await this.control(suffix);
    const before = await this.snapshot();
    const x = control.rect.x + control.rect.width / 2;
    const y = control.rect.y + control.rect.height / 2;
    await this.page.touchscreen.tap(x, y);
    return { path: control.path, time: before.time, x: Math.round(x * before.cssPixel), y: Math.round(y * before.cssPixel) };
  }

  async screenshot(file) {
    const time = (await this.snapshot()).time;
    const bytes = await this.page.screenshot({ type: 'png', captureBeyondViewport: false });
    writeFileSync(file, bytes);
    return { time, picture: decodePicture(bytes) };
  }
}

// -- The desktop side ------------------------------------------------------------------------

// Asynchronous, since the geolocation server it asks lives in this process.
function runDesktop(sceneplay, { store, geoUrl, script, seconds, extra = [] }) {
  const args = ['--prefs', store, '--geo-url', geoUrl, '--language', SETTINGS.language, '--date', SETTINGS.date,
    '--screen', SCREEN, '--dpi', String(DPI), '--renderer', 'gl', '--seconds', seconds.toFixed(3), ...extra];
  if (script !== undefined) args.push('--input', script);
  args.push('Startup');
  return new Promise((resolvePromise, reject) => {
    const child = spawn(sceneplay, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8').on('data', (d) => { stdout += d; });
    child.stderr.setEncoding('utf8').on('data', (d) => { stderr += d; });
    child.on('error', reject);
    child.on('close', (status) => {
      if (status !== 0) reject(new Error(`the desktop run failed (status ${status}): ${sceneplay} ${args.join(' ')}\n${stderr}`));
      // One log line a line; the last one has no newline of its own.
      else resolvePromise({ lines: stdout === '' ? [] : stdout.replace(/\n$/, '').split('\n'), stderr });
    });
  });
}

const at = (seconds) => Math.max(0, seconds).toFixed(3);

// -- The test ----------------------------------------------------------------------------------

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { chromium, sceneplay } = findPrograms(options);
  const out = resolve(options.out);
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  const scratch = mkdtempSync(join(tmpdir(), 'web-test-'));

  const site = await startStaticServer(options.build);
  const origin = site.url.replace(/\/$/, '');
  const geo = await startGeoServer(geoAnswer(COUNTRY.code, COUNTRY.longitude, COUNTRY.latitude), { allowOrigin: origin });
  const query = new URLSearchParams({ 'geo-url': geo.url, ...SETTINGS });
  const address = `${site.url}index.html?${query}`;
  console.log(`# page ${address}\n# chromium ${chromium}\n# desktop ${sceneplay}`);

  const browser = await puppeteer.launch({
    executablePath: chromium,
    // Exactly these flags: the library's own defaults are for its downloaded browser.
    ignoreDefaultArgs: true,
    args: [...CHROMIUM_FLAGS, ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      `--user-data-dir=${join(scratch, 'profile')}`, 'about:blank'],
    pipe: true,
    timeout: options.timeout * 1000,
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const phone = new Phone(page, options.timeout);
    await phone.attach();

    // The first start: locating, the consent panel, 16 or older and Accept, the menu, a level.
    // The answer is held back until the locating screen has been seen.
    geo.hold();
    await page.goto(address, { waitUntil: 'load' });
    await phone.until('the game running with a frame drawn', 'return sp.status === "running" && sp.framesDrawn() >= 2;');
    await phone.poll('the geolocation request', () => geo.state.waiting > 0);
    const first = await phone.snapshot();
    check(first.screen.width === PHONE.width * 3 && first.screen.height === PHONE.height * 3 && first.screen.dpi === DPI,
      `the game's screen is the phone's: ${SCREEN} at ${DPI} dpi`, `it is ${first.screen.width}x${first.screen.height} at ${first.screen.dpi} dpi`);
    check(await page.evaluate(() => navigator.maxTouchPoints > 0 && window.devicePixelRatio === 3), 'the page sees a touch screen at ratio 3');
    const locating = await phone.snapshot();
    await phone.screenshot(join(out, 'browser-locating.png'));
    check(locating.scene === 'Startup' && !locating.controls.some((c) => c.path.startsWith('GDPRPanel/')) &&
      !phone.lines.some((l) => l.startsWith('CountryDetection.Locate: ')),
    'while the request is out the locating screen shows, without the consent panel',
    `scene ${locating.scene}, controls ${locating.controls.map((c) => c.path).join(', ')}`);
    geo.release();
    await phone.untilLine('CountryDetection.Locate: ');
    await phone.control('Age16');
    const located = (await phone.snapshot()).time;
    await phone.untilTime(located + SETTLE_SECONDS);
    const consentShot = await phone.screenshot(join(out, 'browser-consent.png'));
    const taps = [];
    taps.push(await phone.tap('Age16'));
    await phone.until('16 or older ticked', 'return sp.snapshot().controls.some((c) => c.path.endsWith("Age16") && c.isOn);');
    const syncsBefore = await page.evaluate(() => window.sceneplay.storeSyncs());
    taps.push(await phone.tap('Accept'));
    await phone.untilScene('Menu');
    await phone.until('the store kept in IndexedDB', 'return sp.storeSyncs() > arg;', syncsBefore);
    const menuAt = (await phone.snapshot()).time;
    await phone.untilTime(menuAt + 1);
    const menuShot = await phone.screenshot(join(out, 'browser-menu.png'));
    taps.push(await phone.tap('PlayHouse'));
    await phone.untilScene('BigHouseEvo');
    await phone.untilTime((await phone.snapshot()).time + 0.5);
    const standing = await page.evaluate(() => window.sceneplay.state());
    taps.push(await phone.tap('Seat'));
    const satAt = taps[taps.length - 1].time;
    await phone.untilTime(satAt + 0.5);
    const levelState = await page.evaluate(() => window.sceneplay.state());
    const levelTime = levelState.time;
    const firstLines = [...phone.lines];
    const firstErrors = [...phone.errors];
    const requestsAfterFirst = geo.state.requests;

    // The second start, in the same profile: the stored country and choices.
    phone.lines = [];
    phone.errors = [];
    await page.reload({ waitUntil: 'load' });
    await phone.until('the game running again', 'return sp.status === "running" && sp.framesDrawn() >= 2;');
    await phone.untilLine('CountryDetection.Locate: ');
    await phone.control('Age16');
    const relocated = (await phone.snapshot()).time;
    await phone.untilTime(relocated + SETTLE_SECONDS);
    const againShot = await phone.screenshot(join(out, 'browser-consent-again.png'));
    const againSnapshot = await phone.snapshot();
    const secondLines = [...phone.lines];
    const requestsAfterSecond = geo.state.requests;

    // The desktop, the same steps at the same game times and points.
    const store = join(scratch, 'prefs.db');
    const script = [
      `at ${at(consentShot.time)} snapshot ${join(out, 'desktop-consent.png')}`,
      ...taps.map((t) => `at ${at(t.time)} tap ${t.x} ${t.y}`),
      `at ${at(menuShot.time)} snapshot ${join(out, 'desktop-menu.png')}`,
      `at ${at(levelTime)} state ${join(out, 'desktop-level.json')}`,
    ].sort((a, b) => Number(a.split(' ')[1]) - Number(b.split(' ')[1])).join('\n') + '\n';
    const steps = join(out, 'desktop-steps.txt');
    writeFileSync(steps, script);
    const desktopFirst = await runDesktop(sceneplay, { store, geoUrl: geo.url, script: steps, seconds: levelTime + 0.1 });
    const desktopSecond = await runDesktop(sceneplay, {
      store, geoUrl: geo.url, seconds: againShot.time + 0.1,
      extra: ['--snapshot-at', at(againShot.time), join(out, 'desktop-consent-again.png'),
        '--state-at', at(againShot.time), join(out, 'desktop-consent-again.json')],
    });
    writeFileSync(join(out, 'log.txt'), [
      '# browser, first start', ...firstLines, '# desktop, first start', ...desktopFirst.lines,
      '# browser, second start', ...secondLines, '# desktop, second start', ...desktopSecond.lines, ''].join('\n'));

    // The checks.
    check(firstErrors.length === 0, 'the first start wrote nothing on console.error', firstErrors.join('\n'));
    check(requestsAfterFirst === 1 && geo.state.origins.every((o) => o === origin),
      'the first start asked the geolocation service once, from the page\'s origin',
      `${requestsAfterFirst} requests, origins ${JSON.stringify(geo.state.origins)}`);
    check(desktopFirst.lines.includes('AGEGROUP4'), 'the desktop reference ticked 16 or older and accepted (AGEGROUP4)',
      desktopFirst.lines.join('\n'));
    const firstDiff = logDifference(desktopFirst.lines, firstLines);
    check(firstDiff === '', 'the first start\'s log lines are the desktop\'s, letter for letter', firstDiff);

    const desktopLevel = JSON.parse(readFileSync(join(out, 'desktop-level.json'), 'utf8'));
    const player = (doc) => doc.objects.find((o) => o.tag === 'Player')?.worldPosition;
    // The seat is a fixed place; what the frames do afterwards may differ by their lengths.
    const near = (a, b) => Array.isArray(a) && Array.isArray(b) && a.length === 3 && a.every((v, i) => Math.abs(v - b[i]) < 0.05);
    check(levelState.scene === 'BigHouseEvo' && desktopLevel.scene === 'BigHouseEvo' && near(player(levelState), player(desktopLevel)) &&
      !near(player(standing), player(levelState)),
      'the tap on Sit seated the player where the desktop seats it',
      `browser ${levelState.scene} ${JSON.stringify(player(levelState))} (before the tap ${JSON.stringify(player(standing))}), ` +
      `desktop ${desktopLevel.scene} ${JSON.stringify(player(desktopLevel))}`);

    check(requestsAfterSecond === requestsAfterFirst, 'the second start did not ask the geolocation service');
    check(secondLines.some((l) => l === `CountryDetection.Locate: Located! - ${COUNTRY.code}, Germany, Europe`) &&
      !secondLines.some((l) => l.startsWith('CountryCode from IP')), 'the second start\'s log names the stored country',
    secondLines.join('\n'));
    const secondDiff = logDifference(desktopSecond.lines, secondLines);
    check(secondDiff === '', 'the second start\'s log lines are the desktop\'s, letter for letter', secondDiff);
    const desktopAgain = JSON.parse(readFileSync(join(out, 'desktop-consent-again.json'), 'utf8'));
    const toggles = (controls) => controls.filter((c) => c.kind === 'Toggle').map((c) => `${c.path}=${c.isOn}`).sort();
    const desktopToggles = desktopAgain.objects.filter((o) => o.activeInHierarchy)
      .flatMap((o) => o.components.filter((c) => c.class === 'Toggle').map((c) => `${o.path}=${c.state.isOn}`)).sort();
    check(JSON.stringify(toggles(againSnapshot.controls)) === JSON.stringify(desktopToggles) &&
      desktopToggles.some((t) => t.endsWith('Age16=true')),
    'the toggles show the stored choices, as on the desktop',
    `browser ${toggles(againSnapshot.controls).join(', ')}\ndesktop ${desktopToggles.join(', ')}`);

    for (const [name, shot] of [['consent', consentShot], ['menu', menuShot], ['consent-again', againShot]]) {
      const desktop = readPicture(join(out, `desktop-${name}.png`));
      let comparison;
      try {
        comparison = comparePictures(desktop, shot.picture);
      } catch (error) {
        check(false, `the ${name} picture matches the desktop gl renderer's`, error.message);
        continue;
      }
      if (!alike(comparison)) writeFileSync(join(out, `difference-${name}.png`), differencePng(desktop, shot.picture));
      check(alike(comparison), `the ${name} picture matches the desktop gl renderer's (${describe(comparison)})`,
        `see ${join(out, `difference-${name}.png`)}`);
    }

    if (options.screens) {
      mkdirSync(options.screens, { recursive: true });
      copyFileSync(join(out, 'browser-consent.png'), join(options.screens, 'phone-consent.png'));
      copyFileSync(join(out, 'browser-menu.png'), join(options.screens, 'phone-menu.png'));
    }
  } finally {
    await browser.close();
    await site.close();
    await geo.close();
    rmSync(scratch, { recursive: true, force: true });
  }
  writeFileSync(join(out, 'results.json'), JSON.stringify(results, null, 2));
  const failed = results.filter((r) => !r.ok).length;
  console.log(failed === 0 ? `web test: all ${results.length} checks passed (pictures and logs in ${out})`
    : `web test: ${failed} of ${results.length} checks failed (pictures and logs in ${out})`);
  process.exit(failed === 0 ? 0 : 1);
}

// A wait that ran out says what it waited for and what the page said last; a stack adds nothing.
main().catch((error) => fail(error instanceof Error ? error.message : String(error)));
