// The game's consent strings checked with the framework's reference library, both ways: every
// string the game writes in the consent scenarios decodes there to the choices made, and strings
// the library encodes read the same with the game's decoder.
//
// Environment: SCENEPLAY (the built command), TC_DECODE_JSON (the game's decoder as a filter).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let library;
try {
  library = require('@iabtechlabtcf/core');
} catch {
  throw new Error('the reference library is not installed: run npm ci in tests/consent/tcf-reference (scripts/install-deps.sh does)');
}
const { TCString, TCModel, GVL, PurposeRestriction, RestrictionType } = library;

const sceneplay = process.env.SCENEPLAY;
const decodeTool = process.env.TC_DECODE_JSON;
assert.ok(sceneplay && decodeTool, 'SCENEPLAY and TC_DECODE_JSON must name the built programs');

const DATE = '2026-12-23';
const DATE_DECISECONDS = Date.UTC(2026, 11, 23) / 100;
const ALLOWED = [1, 2, 3, 4, 7, 9, 10];
const REFUSED = [1, 2, 7, 9, 10];

const ids = (vector) => {
  const out = [];
  vector.forEach((on, id) => { if (on) out.push(id); });
  return out;
};
const bits = (list, length) => Array.from({ length }, (_, i) => (list.includes(i + 1) ? '1' : '0')).join('');

function withStore(fn) {
  const dir = mkdtempSync(join(tmpdir(), 'tcf-reference-'));
  try {
    return fn(join(dir, 'prefs.db'), dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function play(prefs, dir, lines, seconds, scene = 'Startup', country = 'DE', extra = []) {
  const script = join(dir, 'input.txt');
  writeFileSync(script, lines.join('\n') + '\n');
  // The panel is shown in German: the string must say so.
  const run = spawnSync(sceneplay, ['--prefs', prefs, '--offline-geo', country, '--language', 'de', '--date', DATE, '--input', script,
    '--seconds', String(seconds), ...extra, scene], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  // An action that found nothing to act on is reported here.
  // The one line on standard error is the run's closing summary.
  assert.equal(run.stderr.replace(/^sceneplay: ran .*\n$/m, ''), '');
}

/// The store as `sceneplay prefs list` prints it: integers, and strings in JSON quotes.
function storeOf(prefs) {
  const out = {};
  const text = execFileSync(sceneplay, ['prefs', '--prefs', prefs, 'list'], { encoding: 'utf8' });
  for (const line of text.split('\n').filter(Boolean)) {
    const space = line.indexOf(' ');
    out[line.slice(0, space)] = JSON.parse(line.slice(space + 1));
  }
  return out;
}

/// Every field of the string and every key beside it, against the choices. A player below the
/// country's age of digital consent (Germany's is 16) is granted nothing; `purposes` are the ones
/// chosen one by one, when they were.
function checkConsent(store, { age16, npa, below = !age16, purposes }) {
  const chosen = purposes ?? (npa ? REFUSED : ALLOWED);
  const granted = below ? [] : chosen.filter((p) => age16 || (p !== 3 && p !== 4));
  const vendors = granted.length ? [755] : [];
  const tc = TCString.decode(store.IABTCF_TCString);
  assert.equal(tc.version, 2);
  assert.equal(tc.policyVersion, 4);
  assert.equal(tc.created.getTime() / 100, DATE_DECISECONDS);
  assert.equal(tc.lastUpdated.getTime() / 100, DATE_DECISECONDS);
  assert.equal(tc.cmpId, 4095);
  assert.equal(tc.cmpVersion, 1);
  assert.equal(tc.consentScreen, 1);
  assert.equal(tc.consentLanguage, 'DE');
  assert.equal(tc.vendorListVersion, 1);
  assert.equal(tc.isServiceSpecific, true);
  assert.equal(tc.useNonStandardTexts, false);
  assert.equal(tc.purposeOneTreatment, false);
  assert.equal(tc.publisherCountryCode, 'AA');
  assert.deepEqual(ids(tc.specialFeatureOptins), []);
  assert.deepEqual(ids(tc.purposeConsents), granted);
  assert.deepEqual(ids(tc.purposeLegitimateInterests), []);
  assert.deepEqual(ids(tc.vendorConsents), vendors);
  assert.deepEqual(ids(tc.vendorLegitimateInterests), []);
  assert.equal(tc.publisherRestrictions.numRestrictions, 0);
  assert.deepEqual(ids(tc.vendorsDisclosed), [755]);

  assert.equal(store.IABTCF_gdprApplies, 1);
  assert.equal(store.IABTCF_CmpSdkID, tc.cmpId);
  assert.equal(store.IABTCF_CmpSdkVersion, tc.cmpVersion);
  assert.equal(store.IABTCF_PolicyVersion, tc.policyVersion);
  assert.equal(store.IABTCF_PublisherCC, tc.publisherCountryCode);
  assert.equal(store.IABTCF_PurposeOneTreatment, 0);
  assert.equal(store.IABTCF_UseNonStandardTexts, 0);
  assert.equal(store.IABTCF_PurposeConsents, bits(granted, 11));
  assert.equal(store.IABTCF_PurposeLegitimateInterests, bits([], 11));
  assert.equal(store.IABTCF_SpecialFeaturesOptIns, '00');
  assert.equal(store.IABTCF_VendorConsents, vendors.length ? bits([755], 755) : '');
  assert.equal(store.BELOWCONSENTAGE, below ? 1 : 0);
  assert.equal(store.IABTCF_VendorLegitimateInterests, '');
  assert.equal(store.NPA ?? 0, npa ? 1 : 0);
}

// Every combination of the three toggles; they give each age group the panel produces.
const scenarios = [];
for (const age13 of [false, true]) {
  for (const age16 of [false, true]) {
    for (const npa of [false, true]) scenarios.push({ age13, age16, npa });
  }
}

for (const choice of scenarios) {
  const group = choice.age16 ? 4 : choice.age13 ? 3 : 2;
  test(`the string of an accept with 13 ${choice.age13}, 16 ${choice.age16}, NPA ${choice.npa} (age group ${group})`, () => {
    withStore((prefs, dir) => {
      const lines = [];
      if (choice.age13) lines.push('at 1.0 click GDPRPanel/Age13');
      if (choice.age16) lines.push('at 1.1 click GDPRPanel/Age16');
      if (choice.npa) lines.push('at 1.2 click GDPRPanel/PersonalisedAds');
      lines.push('at 2.0 click GDPRPanel/Accept');
      play(prefs, dir, lines, 3);
      const store = storeOf(prefs);
      assert.equal(store.AGEGROUP, group);
      checkConsent(store, choice);
    });
  });
}

test('privacy choices from the menu: accepting again rewrites the string for the new choices', () => {
  withStore((prefs, dir) => {
    play(prefs, dir, ['at 1.0 click GDPRPanel/Age16', 'at 2.0 click GDPRPanel/Accept'], 3);
    const first = storeOf(prefs);
    checkConsent(first, { age16: true, npa: false });
    // The panel shows the stored choices: one tap on personalised ads refuses them.
    play(prefs, dir, ['at 1.0 click Policy/PrivacyChoices', 'at 2.0 click GDPRPanel/PersonalisedAds',
      'at 3.0 click GDPRPanel/Accept'], 4, 'Menu');
    const second = storeOf(prefs);
    assert.notEqual(second.IABTCF_TCString, first.IABTCF_TCString);
    assert.equal(second.AGEGROUP, 4);
    checkConsent(second, { age16: true, npa: true });
  });
});

// The age of digital consent differs by country: 15 in France, 13 in Belgium, 16 in Germany.
for (const [country, toggles, below] of [['FR', ['Age13'], true], ['BE', ['Age13'], false], ['DE', ['Age16'], false],
  ['DE', ['Age13'], true]]) {
  test(`a player in ${country} with only ${toggles.join(', ')} ${below ? 'is' : 'is not'} below the age of consent`, () => {
    withStore((prefs, dir) => {
      const lines = toggles.map((t) => `at 1.0 click GDPRPanel/${t}`);
      lines.push('at 2.0 click GDPRPanel/Accept');
      play(prefs, dir, lines, 3, 'Startup', country);
      checkConsent(storeOf(prefs), { age16: toggles.includes('Age16'), npa: false, below });
    });
  });
}

// The by-the-book panel: its second layer records exactly the purposes chosen, Reject all none.
const BOOK = ['--setting', 'consent.style=by-the-book'];
for (const chosen of [[1, 2, 7, 9], [1, 3, 4, 7], [10]]) {
  test(`the by-the-book second layer with purposes ${chosen.join(', ')}`, () => {
    withStore((prefs, dir) => {
      const lines = ['at 1.0 click ConsentByTheBook/First/AgeQuestion', 'at 1.1 click ConsentByTheBook/First/ManageOptions'];
      chosen.forEach((p, i) => lines.push(`at ${(1.2 + i / 10).toFixed(1)} click ConsentByTheBook/Options/Purpose${p}`));
      lines.push('at 2.0 click ConsentByTheBook/Options/SaveChoices');
      play(prefs, dir, lines, 3, 'Startup', 'DE', BOOK);
      const personalised = [1, 3, 4].every((p) => chosen.includes(p));
      checkConsent(storeOf(prefs), { age16: true, npa: !personalised, below: false, purposes: chosen });
    });
  });
}

test('the by-the-book Reject all grants nothing', () => {
  withStore((prefs, dir) => {
    play(prefs, dir, ['at 1.0 click ConsentByTheBook/First/AgeQuestion', 'at 2.0 click ConsentByTheBook/First/RejectAll'],
      3, 'Startup', 'DE', BOOK);
    checkConsent(storeOf(prefs), { age16: true, npa: true, below: false, purposes: [] });
  });
});

test('outside the consent region no string is written', () => {
  withStore((prefs) => {
    execFileSync(sceneplay, ['--prefs', prefs, '--offline-geo', 'US', '--seconds', '2'], { stdio: 'ignore' });
    const store = storeOf(prefs);
    assert.equal(store.IABTCF_gdprApplies, 0);
    assert.equal(store.IABTCF_TCString, undefined);
  });
});

// --- The other way: strings the library encodes, read by the game's decoder -------------------

function fixtureVendorList() {
  const named = (n) => Object.fromEntries(Array.from({ length: n }, (_, i) => [i + 1,
    { id: i + 1, name: `Item ${i + 1}`, description: '', illustrations: [] }]));
  const vendor = (id) => ({
    id, name: `Vendor ${id}`, purposes: [1, 3, 4], legIntPurposes: [2, 7, 9, 10], flexiblePurposes: [2],
    specialPurposes: [], features: [], specialFeatures: [1], cookieMaxAgeSeconds: 0, usesCookies: false,
    cookieRefresh: false, usesNonCookieAccess: false, deviceStorageDisclosureUrl: '', urls: [], dataRetention: {},
    dataDeclaration: [],
  });
  return {
    gvlSpecificationVersion: 3, vendorListVersion: 77, tcfPolicyVersion: 4, lastUpdated: '2024-05-01T00:00:00Z',
    purposes: named(11), specialPurposes: named(3), features: named(3), specialFeatures: named(2),
    stacks: {}, dataCategories: {},
    vendors: Object.fromEntries([2, 8, 9, 10, 11, 755, 3000].map((id) => [id, vendor(id)])),
  };
}

function gameDecode(strings) {
  const text = execFileSync(decodeTool, [], { input: strings.join('\n') + '\n', encoding: 'utf8' });
  return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

/// What the library reads in a string, in the game decoder's terms.
function referenceRead(string) {
  const tc = TCString.decode(string);
  const restrictions = [];
  const pr = tc.publisherRestrictions;
  for (const r of pr.getRestrictions()) {
    restrictions.push({ purposeId: r.purposeId, restrictionType: r.restrictionType,
      vendors: [...pr.getVendors(r)].sort((a, b) => a - b) });
  }
  restrictions.sort((a, b) => a.purposeId - b.purposeId || a.restrictionType - b.restrictionType);
  return {
    version: tc.version,
    created: tc.created.getTime() / 100,
    lastUpdated: tc.lastUpdated.getTime() / 100,
    cmpId: tc.cmpId,
    cmpVersion: tc.cmpVersion,
    consentScreen: tc.consentScreen,
    consentLanguage: tc.consentLanguage,
    vendorListVersion: tc.vendorListVersion,
    policyVersion: tc.policyVersion,
    isServiceSpecific: tc.isServiceSpecific,
    useNonStandardTexts: tc.useNonStandardTexts,
    specialFeatureOptins: ids(tc.specialFeatureOptins),
    purposeConsents: ids(tc.purposeConsents),
    purposeLegitimateInterests: ids(tc.purposeLegitimateInterests),
    purposeOneTreatment: tc.purposeOneTreatment,
    publisherCountryCode: tc.publisherCountryCode,
    vendorConsents: ids(tc.vendorConsents),
    vendorLegitimateInterests: ids(tc.vendorLegitimateInterests),
    publisherRestrictions: restrictions,
    vendorsDisclosed: ids(tc.vendorsDisclosed),
  };
}

test('strings the library encodes read the same with the game decoder', () => {
  const gvl = new GVL(fixtureVendorList());
  const models = [];
  const base = () => {
    const m = new TCModel(gvl);
    m.cmpId = 300;
    m.cmpVersion = 7;
    m.consentScreen = 2;
    m.consentLanguage = 'DE';
    m.publisherCountryCode = 'FR';
    m.isServiceSpecific = true;
    return m;
  };
  let m = base();
  m.purposeConsents.set([1, 2, 3, 4, 7, 9, 10]);
  m.vendorConsents.set(755);
  m.vendorsDisclosed.set([2, 755]);
  models.push(m);

  m = base();  // dense low vendors, legitimate interests, special features, purpose one treatment
  m.purposeConsents.set([1, 11]);
  m.purposeLegitimateInterests.set([2, 7, 9, 10]);
  m.specialFeatureOptins.set([1, 2]);
  m.vendorConsents.set([2, 8, 9, 10, 11]);
  m.vendorLegitimateInterests.set([8, 3000]);
  m.purposeOneTreatment = true;
  m.useNonStandardTexts = true;
  m.vendorsDisclosed.set([2, 8, 9, 10, 11, 755, 3000]);
  m.publisherRestrictions.add(755, new PurposeRestriction(2, RestrictionType.REQUIRE_CONSENT));
  m.publisherRestrictions.add(8, new PurposeRestriction(7, RestrictionType.NOT_ALLOWED));
  m.publisherRestrictions.add(9, new PurposeRestriction(7, RestrictionType.NOT_ALLOWED));
  models.push(m);

  m = base();  // nothing granted, no disclosed vendors
  models.push(m);

  const strings = models.map((model) => TCString.encode(model));
  const game = gameDecode(strings);
  strings.forEach((s, i) => assert.deepEqual(game[i], referenceRead(s), s));
});
