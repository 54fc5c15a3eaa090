// Reads one FIT file with the FIT SDK and prints what it found as JSON:
// { "isFIT", "integrity", "errors": [...], "messages": {...}, "devFields": {key: {name, units, baseType}} }
// The app's tests compare this with what they wrote.
import { Decoder, Stream } from '@garmin/fitsdk';
import { readFileSync } from 'node:fs';

const file = process.argv[2];
if (!file) {
  console.error('usage: node check.mjs <file.fit>');
  process.exit(2);
}
const bytes = readFileSync(file);
const result = { isFIT: false, integrity: false, errors: [], messages: {}, devFields: {} };
result.isFIT = Decoder.isFIT(Stream.fromBuffer(bytes));
result.integrity = new Decoder(Stream.fromBuffer(bytes)).checkIntegrity();
if (result.integrity) {
  const { messages, errors } = new Decoder(Stream.fromBuffer(bytes)).read({
    convertDateTimesToDates: false,
    fieldDescriptionListener: (key, developerDataId, description) => {
      result.devFields[key] = {
        name: description.fieldName,
        units: description.units,
        baseType: description.fitBaseTypeId,
        number: description.fieldDefinitionNumber,
      };
    },
  });
  result.messages = messages;
  result.errors = errors.map((e) => String(e));
}
process.stdout.write(JSON.stringify(result, (k, v) => (typeof v === 'bigint' ? Number(v) : v)));
