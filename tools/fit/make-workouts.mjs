// Writes the FIT workout files the workout reader's tests read, with the FIT
// SDK's own encoder, into tests/fixtures/fit. Run: node tools/fit/make-workouts.mjs
import { Encoder, Profile } from '@garmin/fitsdk';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const out = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests', 'fixtures', 'fit');
const created = new Date('2024-03-05T10:00:00Z');

function workout(file, name, steps) {
  const encoder = new Encoder();
  encoder.onMesg(Profile.MesgNum.FILE_ID, {
    type: 'workout', manufacturer: 'development', product: 0, serialNumber: 1234, timeCreated: created,
  });
  const head = { sport: 'cycling', numValidSteps: steps.length };
  if (name !== null) head.wktName = name;
  encoder.onMesg(Profile.MesgNum.WORKOUT, head);
  steps.forEach((step, index) => encoder.onMesg(Profile.MesgNum.WORKOUT_STEP, { messageIndex: index, ...step }));
  writeFileSync(join(out, file), encoder.close());
}

const repeat = (from, times) => ({ durationType: 'repeatUntilStepsCmplt', durationValue: from, targetValue: times });

workout('workout-full.fit', 'Umbral ½ 4×1′', [
  { wktStepName: 'Calentar', notes: 'Suave', intensity: 'warmup', durationType: 'time', durationValue: 300000,
    targetType: 'power', customTargetValueLow: 95, customTargetValueHigh: 105 },
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'power', customTargetValueLow: 1250, customTargetValueHigh: 1200 },
  { intensity: 'recovery', durationType: 'time', durationValue: 60000,
    targetType: 'heartRate', customTargetValueLow: 240, customTargetValueHigh: 250 },
  repeat(1, 4),
  { intensity: 'active', durationType: 'distance', durationValue: 150000,
    targetType: 'cadence', customTargetValueLow: 0, customTargetValueHigh: 95 },
  { intensity: 'cooldown', durationType: 'open', targetType: 'open' },
]);

workout('workout-mixed-power.fit', 'Mezcla', [
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'power', customTargetValueLow: 95, customTargetValueHigh: 1250 },
]);

workout('workout-nested-repeat.fit', 'Anidada', [
  { intensity: 'active', durationType: 'time', durationValue: 60000 },
  { intensity: 'rest', durationType: 'time', durationValue: 30000 },
  repeat(0, 2),
  repeat(0, 3),
]);

workout('workout-no-name.fit', null, [
  { intensity: 'active', durationType: 'time', durationValue: 120000,
    targetType: 'heartRate', customTargetValueLow: 80, customTargetValueHigh: 90 },
  { intensity: 'rest', durationType: 'time', durationValue: 60000 },
  repeat(0, 1),
]);

// Power held over a window (3 s, 10 s, 30 s, the lap) and heart rate over the lap.
workout('workout-window-targets.fit', 'Ventanas', [
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'power3s', customTargetValueLow: 1200, customTargetValueHigh: 1250 },
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'power10s', customTargetValueLow: 95, customTargetValueHigh: 105 },
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'power30s', customTargetValueLow: 1300, customTargetValueHigh: 1280 },
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'powerLap', customTargetValueLow: 0, customTargetValueHigh: 90 },
  { intensity: 'rest', durationType: 'time', durationValue: 60000,
    targetType: 'heartRateLap', customTargetValueLow: 240, customTargetValueHigh: 250 },
  { intensity: 'rest', durationType: 'time', durationValue: 60000,
    targetType: 'heartRateLap', customTargetValueLow: 80, customTargetValueHigh: 90 },
]);

workout('workout-window-mixed.fit', 'Mezcla por vuelta', [
  { intensity: 'active', durationType: 'time', durationValue: 60000,
    targetType: 'powerLap', customTargetValueLow: 95, customTargetValueHigh: 1250 },
]);
